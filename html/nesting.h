#pragma once
// Keeps very deep markup from costing the parser time that grows with the
// square of the depth: the parser looks through every open element for each
// new block, so 200,000 nested elements would take minutes.

#include <cstddef>
#include <string>

namespace vornel {

// Deeper than this the markup is flattened before it is parsed. Browsers
// build no document deeper than 512 and our rendering takes elements beyond
// that as children of the 512th in document order, so only the order of a
// few texts inside such depths can change, never which texts there are.
inline constexpr std::size_t kMaxParsedDepth = 1024;

// The page's markup (UTF-8) with every element that would open deeper than
// maxDepth closed again before the next one opens there, and the end tags
// that belonged to it dropped: the parser then never holds more than
// maxDepth + 1 open elements. Markup within the depth is returned unchanged.
// One pass over the page; its tags are told apart as the HTML tokenizer
// does (comments, quoted attribute values, the raw text of scripts and
// styles), and elements that the parser closes by themselves (void elements,
// a paragraph before a block, a list item before the next) are not counted.
// A page within the depth is handed back itself, not copied.
std::string LimitNestingDepth(std::string html, std::size_t maxDepth = kMaxParsedDepth);

}  // namespace vornel
