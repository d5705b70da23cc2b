#pragma once
// `korvel --headless`: the receiver without windows.
//
// It reads config.ini of the storage folder (link key, port, "显示来源设备"),
// opens <storage>/data/content.db, listens on every IPv4 address (--port N
// overrides the stored port for this run) and serves phones until SIGINT or
// SIGTERM (on Windows: Ctrl+C, Ctrl+Break or the console closed), which sends
// "loginout" to every rostered phone and exits with 0.
//
// Standard output: one UTF-8 history line per stored or deleted barcode, e.g.
//   20261212, 10:15:30, phone1, 6901234567890
// Standard error: the reports described in HeadlessConsole.h; the first line
// after start-up is "正在监听端口 N", followed by the connection code (see
// announce/ConsoleCodeView.h), drawn again when the public address arrives.
// Exit codes: 0 after a signal, 1 when the database cannot be opened
// ("错误: 数据库连接失败，…") or no port can be bound ("错误: 无法监听端口 N：…").
#include "app/cli/Options.h"

namespace korvel::app {
// Runs the receiver without windows until SIGINT/SIGTERM; returns the exit code.
int runHeadless(const Options& options);
}  // namespace korvel::app
