// The test programs' main: the process takes the desktop's locale first, as the app's toolkit does at
// start-up, so a run under LANG=de_DE.UTF-8 meets the decimal comma wherever a user would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
