// The base of every DSN report.
#pragma once

#include "platform/rtl/Exception.h"

// A report that found nothing to print. Not logged by the engine.
class ERienAImprimer : public rtl::Exception {
 public:
  ERienAImprimer() : rtl::Exception(u"Aucune donnée à éditer !") {}
  explicit ERienAImprimer(String message) : rtl::Exception(std::move(message)) {}
};
