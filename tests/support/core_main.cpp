/*
 * Isolates the user folders before the Qt core application exists, then runs every registered
 * test.
 */
#include "support/testenv.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testenv::IsolateUserFolders();
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
