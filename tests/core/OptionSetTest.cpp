#include "core/OptionSet.h"

#include <gtest/gtest.h>

namespace kelbo {
namespace {
TEST(OptionSet, Placeholder) { OptionSet o; EXPECT_TRUE(o.Checked(Switch::CheckBox13)); }
}
}
