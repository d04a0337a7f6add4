#include <gtest/gtest.h>

// The server's tests need neither a display nor an event loop of Qt's.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
