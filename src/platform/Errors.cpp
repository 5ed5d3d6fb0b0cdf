/*
 * Turns errno values into sentences, adding a full stop where the system's text lacks one, and
 * throws the arithmetic errors from plain functions.
 */
#include "Errors.h"
#include "Checked.h"

#include <cstring>

QString SysErrorMessage(int errnum) {
  QString s = QString::fromLocal8Bit(std::strerror(errnum));
  if (!s.endsWith(QLatin1Char('.'))) s += QLatin1Char('.');
  return s;
}

void RaiseIntOverflow() {
  throw EIntOverflow();
}
void RaiseRangeError() {
  throw ERangeError();
}
void RaiseZeroDivide() {
  throw EZeroDivide();
}
void RaiseInvalidOp() {
  throw EInvalidOp();
}
void RaiseOverflow() {
  throw EOverflow();
}
