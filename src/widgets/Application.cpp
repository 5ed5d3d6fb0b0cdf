/*
 * Keeps the event loop running when an event handler throws. Each delivery passes from notify()
 * through Guarded(), whose catch block leads by way of HandleException() to ShowException(), and
 * the text comes from rethrowing the stored exception.
 */
#include "Application.h"

#include "Dialogs.h"
#include "platform/Errors.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  return Guarded([&] { return QApplication::notify(receiver, event); });
}

bool TApplication::Guarded(const std::function<bool()>& deliver) {
  try {
    return deliver();
  } catch (...) {
    HandleException();
    return false;
  }
}

void TApplication::HandleException() {
  // Outside a catch block current_exception() is null, and the box would read "Unknown error".
  ShowException(std::current_exception());
}

void TApplication::ShowException(const std::exception_ptr& e) {
  // The box runs a local event loop; an error raised inside it is handled by notify() again.
  ShowErrorBox(ExceptionMessage(e));
}

QString ExceptionMessage(const std::exception_ptr& e) {
  // Rethrowing a null pointer is undefined behaviour, so this test must come first.
  if (!e) return QStringLiteral("Unknown error");
  try {
    std::rethrow_exception(e);
  } catch (const Exception& ex) {
    return ex.Message();
  } catch (const std::exception& ex) {
    return QString::fromLocal8Bit(ex.what());
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
}
