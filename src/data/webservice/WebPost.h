// The form fields of a web post: Name=Value pairs, in order.
#pragma once

#include <vector>

#include "platform/rtl/String.h"
#include "platform/vcl/Controls.h"

class TWebPostItem {
 public:
  String Name;
  String Value;
};

class TWebPostItems {
 public:
  explicit TWebPostItems(vcl::TComponent* aOwner) : owner_(aOwner) {}

  TWebPostItem& Add();
  // Index clamped to [0, Count].
  TWebPostItem& Insert(int Index);
  TWebPostItem& Items(int Index);  // ERangeError out of bounds
  const TWebPostItem& Items(int Index) const;
  void SetItems(int Index, const TWebPostItem& Item);
  int Count() const { return static_cast<int>(items_.size()); }
  void Clear() { items_.clear(); }
  void Assign(const TWebPostItems& Source) { items_ = Source.items_; }
  vcl::TComponent* GetOwner() const { return owner_; }

 private:
  vcl::TComponent* owner_;
  std::vector<TWebPostItem> items_;
};
