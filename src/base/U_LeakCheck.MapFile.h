// Linker map files of the detailed-segments kind: segments, public symbols
// and line numbers, for describing captured call stacks.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/String.h"

struct TMAPItem {
  String Name;
  uint32_t Addr = 0;  // relative to the code base
};

class TMAPCollection {
 public:
  enum TSegType { stText, stIText, stOther };
  struct TSegment {
    int32_t Index = 0;  // 1-based segment number
    uint32_t Start = 0;
    uint32_t Length = 0;
    TSegType SegType = stOther;
    uint32_t SegEnd = 0;
  };
  struct TLine {
    uint32_t Addr = 0;
    int32_t Line = 0;
  };
  // Both return the difference of the two addresses.
  struct TComparer {
    int64_t Compare(const TMAPItem& a, const TMAPItem& b) const { return int64_t{a.Addr} - int64_t{b.Addr}; }
  };
  struct TLineComparer {
    int64_t Compare(const TLine& a, const TLine& b) const { return int64_t{a.Addr} - int64_t{b.Addr}; }
  };

  TMAPCollection() = default;

  // Raises rtl::Exception "Segment map not found", "No segments found",
  // "First segment must be .text segment", "Invalid segment order" or
  // "Inconsistent segments in line numbers"; rtl::EConvertError for a
  // malformed number; a file error when it cannot be opened.
  void LoadFromFile(const String& FileName);
  void LoadFromText(const std::string& ansiText);

  // An address below the code base raises rtl::EIntOverflow.
  String GetNearestSymbol(uint32_t Addr, uint32_t& Displacement) const;
  // -1 when there are no lines, or Addr is outside the code or before the first entry.
  int32_t GetNearestLine(uint32_t Addr, uint32_t& Displacement) const;
  // rtl::EArgumentOutOfRangeException outside the list.
  const TMAPItem& GetItem(int Index) const;
  int Count() const { return static_cast<int>(FItems.size()); }

  uint32_t CodeBase() const { return FCodeBase; }
  void SetCodeBase(uint32_t v) { FCodeBase = v; }
  bool HasLines() const { return FHasLines; }
  const std::vector<TSegment>& Segments() const { return FSegments; }
  const std::vector<TLine>& Lines() const { return FLines; }

  static bool EstSegmentCode(const TSegment& S) { return S.SegType == stText || S.SegType == stIText; }

 private:
  bool DansSegmentCode(uint32_t rel) const;
  const TSegment* Segment(int32_t index) const;

  TComparer FComparer;
  TLineComparer FLineComparer;
  std::vector<TMAPItem> FItems;
  std::vector<TSegment> FSegments;
  std::vector<TLine> FLines;
  uint32_t FCodeBase = 0x401000;
  bool FHasLines = false;
};
