// Every test program starts as the program does: the C library takes the
// locale of the environment (Qt's application object does so too), so the
// suite run under a Turkish locale meets what a Turkish desktop meets.

#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
