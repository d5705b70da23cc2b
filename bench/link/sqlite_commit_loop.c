/* The floor under the receiver's adds: one INSERT per committed transaction
   into a table like the history's, in WAL mode with synchronous NORMAL (the
   store's settings), nothing else. link_load_wine.sh builds it for Linux and,
   with the same mingw-w64 compiler and SQLite as korvel.exe, for Windows.

   Usage: sqlite_commit_loop FILE N     prints "commits/s=..." */
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/time.h>

static double now(void) {
    struct timeval t;
    gettimeofday(&t, NULL);
    return (double)t.tv_sec + (double)t.tv_usec / 1e6;
}

static int check(sqlite3* db, int rc, const char* what) {
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return 0;
    fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    return 1;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s FILE N\n", argv[0]);
        return 2;
    }
    const int n = atoi(argv[2]);
    sqlite3* db = NULL;
    if (check(db, sqlite3_open(argv[1], &db), "open") ||
        check(db,
              sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                           "CREATE TABLE tiaoma(id integer PRIMARY KEY, Date text, time text,"
                           " user text, tiaoma text, beizhu text);",
                           NULL, NULL, NULL),
              "setup"))
        return 1;
    sqlite3_stmt* insert = NULL;
    if (check(db,
              sqlite3_prepare_v2(db, "insert into tiaoma(Date,time,user,tiaoma,beizhu) values(?,?,?,?,?)",
                                 -1, &insert, NULL),
              "prepare"))
        return 1;
    const double start = now();
    char code[32];
    for (int i = 0; i < n; ++i) {
        snprintf(code, sizeof code, "69%011d", i);
        sqlite3_bind_text(insert, 1, "20260301", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, "08:00:00", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, "bench", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, code, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 5, "", -1, SQLITE_STATIC);
        if (check(db, sqlite3_step(insert), "insert")) return 1;
        sqlite3_reset(insert);
    }
    const double seconds = now() - start;
    printf("commits/s=%.0f (%d commits in %.2f s)\n", n / seconds, n, seconds);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return 0;
}
