// The filter language of the datasets, compiled once per filter text.
#pragma once

#include <memory>
#include <vector>

#include "platform/db/DataSet.h"

namespace db {

class TFilterExpression {
 public:
  // Field names are resolved against the dataset's fields now; an unknown
  // field or a syntax error raises EDatabaseError.
  TFilterExpression(const TDataSet& ds, rtl::StringView text, TFilterOptions options);
  ~TFilterExpression();
  // Evaluates on the record the dataset's fields read at the moment.
  bool Evaluate() const;

  struct Node;

 private:
  std::unique_ptr<Node> root_;
  TFilterOptions options_;
};

}  // namespace db
