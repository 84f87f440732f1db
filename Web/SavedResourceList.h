#pragma once
// SavedResourceList: the high-score resources the browser keeps between visits, as the text of
// one local-storage entry ("Vorlan.highScores"). It is the list the host receives through
// saveResources, in the shape of the desktop's property list: a JSON array of objects with the
// keys "type" (string), "id" (integer) and "data" (the bytes as lower-case hexadecimal), e.g.
//   [{"data":"0000c350...","id":128,"type":"HIGH"}]
//
// Reading is a parser of outside bytes: anyone can edit the storage. Text that is too long, is
// not JSON or whose root is not an array is an error (the caller then starts with none); an
// element of the wrong shape is skipped and the rest still load, as on the desktop.

#include <string>
#include <string_view>
#include <vector>

#include "Result.h"
#include "Toolbox/MacHost.h"

namespace SavedResourceList {

constexpr const char* storageKey = "Vorlan.highScores";
// The game saves two tables and a date, well under a kilobyte; a megabyte is plenty.
constexpr size_t maxText = 1024 * 1024;

// The resources in `text`, in order.
Result<std::vector<SavedResource>> parse(std::string_view text);

// `resources` as storage text; parse gives them back.
std::string format(const std::vector<SavedResource>& resources);

}  // namespace SavedResourceList
