#pragma once
// PlistBounds: how deep and how large a property list is, measured before the property-list
// reader sees it. The reader (libplist) recurses once per level of a binary list and builds a
// binary list's object afresh for every reference to it, so a damaged or hostile file of a
// megabyte could exhaust the stack or the memory. This walk never recurses, visits each object
// once and stops as soon as a limit is passed.
//
// An XML list is measured by the nesting of its elements (the saved-resources file needs four:
// plist, array, dict and a value); a binary list by the longest chain of references from its top
// object (three: the array, a dictionary, a value) and by the number of objects the reader would
// build, a shared object counted once for each reference to it. A binary list whose trailer,
// offsets or references do not hold together is refused here; anything that is neither format is
// left to the reader to refuse.

#include <cstdint>
#include <string_view>

#include "Result.h"

struct PlistBounds {
    // The depth found: elements for XML, objects along a chain of references for a binary list
    // (0 for anything else). An error says which limit was passed ("nested deeper than 16
    // levels", "more than 100000 objects") or what is wrong with a binary list ("a reference
    // past the object table").
    static Result<int64_t> measure(std::string_view bytes, int64_t maxDepth, int64_t maxObjects);

    static Result<int64_t> xmlDepth(std::string_view text, int64_t maxDepth);
    static Result<int64_t> binaryDepth(std::string_view bytes, int64_t maxDepth,
                                       int64_t maxObjects);
};
