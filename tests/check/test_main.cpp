// The test program's entry: started with the list reader's command it is the
// child that IsolatedRead starts on Windows, else it runs the tests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "check/IsolatedRead.h"

int main(int argc, char** argv) {
    if (argc == 2 && argv[1] == korvel::check::kListReaderCommand)
        return korvel::check::runListReaderChild();
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
