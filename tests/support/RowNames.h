#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testing_support
{

// Names the cases of a table-driven test after the rows' own `name` fields.
template <typename Row>
std::string rowName (const ::testing::TestParamInfo<Row>& row)
{
    return row.param.name;
}

} // namespace testing_support
