#include <gtest/gtest.h>
TEST(OptionsWindow, Placeholder) {}
