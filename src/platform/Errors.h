#pragma once
// The error family of Kurvix. Every error the program raises is an Exception carrying the message
// the user sees; the kinds below it carry the run-time library's fixed texts.
#include <QString>
#include <exception>
#include <string>

class Exception : public std::exception {
 public:
  explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toStdString()) {}
  const QString& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FUtf8.c_str(); }

 private:
  QString FMessage;
  std::string FUtf8;
};

// Integer arithmetic and conversions.
class EIntError : public Exception {
  using Exception::Exception;
};
class EIntOverflow : public EIntError {
 public:
  EIntOverflow() : EIntError(QStringLiteral("Integer overflow")) {}
};
class ERangeError : public EIntError {
 public:
  ERangeError() : EIntError(QStringLiteral("Range check error")) {}
};

// Floating point; raised explicitly, the hardware never traps.
class EMathError : public Exception {
  using Exception::Exception;
};
class EZeroDivide : public EMathError {
 public:
  EZeroDivide() : EMathError(QStringLiteral("Floating point division by zero")) {}
};
class EInvalidOp : public EMathError {
 public:
  EInvalidOp() : EMathError(QStringLiteral("Invalid floating point operation")) {}
};
class EOverflow : public EMathError {
 public:
  EOverflow() : EMathError(QStringLiteral("Floating point overflow")) {}
};

class EListError : public Exception {
 public:
  explicit EListError(long long index)
      : Exception(QStringLiteral("List index out of bounds (%1)").arg(index)) {}
};

// A format string that does not fit its arguments.
class EConvertError : public Exception {
  using Exception::Exception;
};

// File errors name the path and the system's reason.
class EInOutError : public Exception {
  using Exception::Exception;
};
class EFOpenError : public EInOutError {
 public:
  EFOpenError(const QString& path, const QString& reason)
      : EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason)) {}
};
class EFCreateError : public EInOutError {
 public:
  EFCreateError(const QString& path, const QString& reason)
      : EInOutError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason)) {}
};
class EReadError : public EInOutError {
  using EInOutError::EInOutError;
};
class EWriteError : public EInOutError {
  using EInOutError::EInOutError;
};

// The system's text for an errno value, as a sentence ("No such file or directory.").
QString SysErrorMessage(int errnum);
