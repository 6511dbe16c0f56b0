#pragma once
// Walking the nodes of a parsed page. Markup can be nested very deep, far
// deeper than the call stack allows recursion, so the walk keeps its own
// stack on the heap.

#include <gumbo.h>

#include <utility>
#include <vector>

namespace vornel {

// The children of a document, an element or a template.
inline const GumboVector& ChildrenOf(const GumboNode* node) {
  return node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
}

inline const GumboNode* ChildAt(const GumboVector& children, unsigned index) {
  return static_cast<const GumboNode*>(children.data[index]);
}

// Calls visit(node, index) for every node below root (a document, an element
// or a template) in document order; index is the node's place among its
// parent's children. The walk goes into a node's children only when visit
// returns true for it and the node is an element or a template.
template <typename Visit>
void WalkDescendants(const GumboNode* root, Visit&& visit) {
  std::vector<std::pair<const GumboNode*, unsigned>> stack = {{root, 0}};
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    const GumboVector& children = ChildrenOf(node);
    if (next >= children.length) {
      stack.pop_back();
      continue;
    }
    const unsigned index = next++;
    const GumboNode* child = ChildAt(children, index);
    const bool hasChildren = child->type == GUMBO_NODE_ELEMENT || child->type == GUMBO_NODE_TEMPLATE;
    if (visit(child, index) && hasChildren) stack.push_back({child, 0});
  }
}

}  // namespace vornel
