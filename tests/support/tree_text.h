// A compact picture of a node list for assertions: items as name or name=value, blocks as
// name{...}, Moles as name[block|block] showing each block's children; siblings separated
// by commas. A name the table does not know shows as "?".
#pragma once

#include <string>

namespace taskora {
struct Node;
namespace test {

std::string DescribeTree(Node* list);

}  // namespace test
}  // namespace taskora
