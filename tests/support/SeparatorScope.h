#pragma once
// Sets the decimal separator for one scope and restores the previous one, even when a check fails.
#include <QChar>

#include "platform/Errors.h"

class TSeparatorScope {
 public:
  explicit TSeparatorScope(QChar sep) : FOld(DecimalSeparator()) { SetDecimalSeparator(sep); }
  ~TSeparatorScope() { SetDecimalSeparator(FOld); }
  TSeparatorScope(const TSeparatorScope&) = delete;
  TSeparatorScope& operator=(const TSeparatorScope&) = delete;

 private:
  QChar FOld;
};
