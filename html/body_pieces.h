#pragma once
// A long page converted a piece of its body at a time. The parser's tree
// takes about ten times the page it was built from; trees of pieces of a
// megabyte, each made, rendered and freed before the next, keep a page of
// any size within little more than its own text.
//
// Every piece is the page's head (everything up to and including its <body>
// tag) followed by a run of the body. Of a piece's parse only the body's
// first children are taken, up to one closed by its own end tag at which the
// parse shows that the parser is back where it stood right after the <body>
// tag: nothing open but html and body, no formatting element waiting to be
// reopened, no form pending. From there the whole page's parse goes on
// exactly as the next piece's, which starts right after that end tag, so
// the children taken from the pieces are, in order, the whole page's body's
// children. Where no such child is found, the piece grows until one is, or
// until it is the rest of the page.

#include <cstddef>
#include <string>

#include "html/rendered_text.h"

namespace vornel {

// Pages of at most twice this size are parsed whole.
inline constexpr std::size_t kBodyPieceBytes = std::size_t{1} << 20;

// Renders the body of page (UTF-8) piece by piece into renderer, each
// piece's parse at least pieceBytes of the body long, and returns the number
// of pieces. 0, with nothing rendered, when the page is not one that may be
// cut (see body_pieces.cpp), is too short to cut or has no place to cut:
// it is then to be parsed whole. Between pieces the renderer's stop check is
// asked; once it says stop the pieces end there (renderer.Stopped()).
std::size_t RenderBodyInPieces(const std::string& page, std::size_t pieceBytes, BodyTextRenderer& renderer);

}  // namespace vornel
