#include <QCoreApplication>
#include <gtest/gtest.h>

// The server's tests need no display: a core application for Qt's event
// loops and SQL drivers.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
