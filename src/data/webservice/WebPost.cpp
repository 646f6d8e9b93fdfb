/*
 * Keeps post fields in a vector and hands out references into it, so a reference from Add, Insert
 * or Items must be used before the list next grows or is cleared.
 */
#include "data/webservice/WebPost.h"

#include <algorithm>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

TWebPostItem& TWebPostItems::Add() { return items_.emplace_back(); }

TWebPostItem& TWebPostItems::Insert(int Index) {
  // With 3 items, 99 becomes 3 and appends, and -1 becomes 0.
  const int i = std::clamp(Index, 0, Count());
  return *items_.insert(items_.begin() + i, TWebPostItem{});
}

const TWebPostItem& TWebPostItems::Items(int Index) const {
  if (Index < 0 || Index >= Count())
    throw rtl::ERangeError(rtl::Format(u"Indice de liste hors limites (%d)", {Index}));
  return items_[static_cast<size_t>(Index)];
}

TWebPostItem& TWebPostItems::Items(int Index) {
  return const_cast<TWebPostItem&>(static_cast<const TWebPostItems&>(*this).Items(Index));
}

void TWebPostItems::SetItems(int Index, const TWebPostItem& Item) { Items(Index) = Item; }
