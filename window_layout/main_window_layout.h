#pragma once
// The main window as drawn, toolkit-neutral: every control with its object
// name, kind, parent, caption, place, anchors, hint and font, the keyboard
// order of the settings sheet, and the window's own size, caption and font.
// The Qt window and the native Windows window are both built from this
// table, so that they cannot drift apart. Texts are UTF-8.

#include <span>

namespace vornel {

struct LayoutRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

struct LayoutSize {
  int width = 0;
  int height = 0;
};

// The edges of its parent that a control keeps its distance from when the
// parent is resized.
enum LayoutAnchor : unsigned {
  kAnchorLeft = 1,
  kAnchorTop = 2,
  kAnchorRight = 4,
  kAnchorBottom = 8,
};

// Fixed at the top-left corner.
inline constexpr unsigned kAnchorTopLeft = kAnchorLeft | kAnchorTop;
// Stretches with the parent's width.
inline constexpr unsigned kAnchorStretch = kAnchorLeft | kAnchorTop | kAnchorRight;
// Keeps its size and moves with the parent's right edge.
inline constexpr unsigned kAnchorTopRight = kAnchorTop | kAnchorRight;
// Keeps its size and moves with the parent's bottom-right corner.
inline constexpr unsigned kAnchorBottomRight = kAnchorRight | kAnchorBottom;
// Stretches both ways.
inline constexpr unsigned kAnchorAll = kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom;

// The rectangle of a control anchored by anchors, drawn at design inside a
// parent of designParent, once the parent has the size actual.
LayoutRect AnchoredRect(const LayoutRect& design, unsigned anchors, const LayoutSize& designParent,
                        const LayoutSize& actual);

enum class ControlKind {
  kTabControl,  // pages with tabs; its tab sheets follow it in the table
  kTabSheet,    // a page of the tab control named as its parent
  kGroupBox,
  kLabel,       // sized to its caption; place gives the position only
  kEdit,        // one line of text
  kCheckBox,
  kButton,
  kSpinEdit,    // a whole number with up and down arrows
  kMemo,        // lines of text
  kPageView,    // the last page, read-only, nothing it refers to fetched
};

// How a control is placed in its parent.
enum class Placement {
  kAnchored,  // at place, anchored by anchors, in a parent drawn designSize
  kFill,      // fills its parent with place.left pixels margin on every side
  kPage,      // a tab sheet: the tab control places it
};

// Details some kinds of control have.
enum ControlOption : unsigned {
  kPassword = 1,               // an edit that shows a "*" per character
  kReadOnly = 2,               // a memo only the program writes
  kVerticalScrollBar = 4,      // always shown
  kHorizontalScrollBar = 8,    // always shown; lines are not wrapped
  kTabMovesOn = 16,            // Tab in this memo goes to the next control
  kAquaOnCaptionColour = 32,   // aqua text on the active caption's colour
  kWidenToCaption = 64,        // a check box may grow right to show its caption whole
  kClearOfLabelBefore = 128,   // moves right, if it must, clear of the control before it
};

struct ControlLayout {
  const char* name;     // the object name, also the stored key's prefix
  ControlKind kind;
  const char* parent;   // object name of the parent; "" for the window itself
  const char* caption;  // "" when the control has no caption
  Placement placement;
  LayoutRect place;     // in the parent's drawn coordinates (see Placement)
  unsigned anchors;     // for kAnchored
  LayoutSize designSize;  // for controls that hold anchored children: their drawn size
  const char* hint;     // "" for none
  int fontPixels;       // 0: the window's font
  unsigned options;     // ControlOption bits
};

struct WindowLayout {
  const char* objectName;
  LayoutSize clientSize;  // at 96 dots per inch
  const char* fontFamily;
  int fontPixels;
  int statusBarHeight;
  const char* statusBarName;
  LayoutSize sheetDesignSize;  // the tab sheets as drawn
};

const WindowLayout& MainWindowLayout();

// Parents come before their children; tab sheets in their tab order.
std::span<const ControlLayout> MainWindowControls();

// The controls of the settings sheet in the order the keyboard visits them.
std::span<const char* const> MainWindowKeyboardOrder();

// The families tried in this order where the window's own font family is
// missing: narrow ones first, which keep the captions inside their controls
// better than a wider default.
std::span<const char* const> FallbackFontFamilies();

// Where a control goes at its parent's drawn size with the font in use, in
// pixels at dpi dots per inch (the place as drawn, scaled by dpi / 96; see
// dpi_scale.h). The places were drawn for Tahoma; where the font in use is
// wider, a label takes the size of its text (captionSize), a check box grows
// right to the width its caption needs (captionWidth: box, gap and text),
// and a control after a label moves right clear of the label's text
// (previous: the place the control before it took, if any). The measures
// given are pixels at dpi too.
LayoutRect FittedPlace(const ControlLayout& control, int dpi, const LayoutSize& captionSize,
                       int captionWidth, const LayoutRect* previous);

// The entry named name; nullptr when there is none.
const ControlLayout* FindControlLayout(const char* name);

// The place of the tab sheet named sheet among the pages of its tab
// control, counted from 0; -1 when there is no such sheet.
int SheetIndex(const char* sheet);

}  // namespace vornel
