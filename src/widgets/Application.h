#pragma once
// The application object with the platform's default error handler: an exception that leaves any
// event handler is shown in the error box (Dialogs.h) with its message, and the program goes on.
// No exception crosses the event loop.
#include <QApplication>
#include <exception>
#include <functional>

class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // Runs `deliver`; an exception leaving it is shown and `false` returned.
  static bool Guarded(const std::function<bool()>& deliver);
  // Shows the error box for the exception being handled (call inside a catch block) or for `e`.
  static void HandleException();
  static void ShowException(const std::exception_ptr& e);
};

// The text the default handler shows for an exception: the message of the program's errors, the
// description of any other standard exception.
QString ExceptionMessage(const std::exception_ptr& e);
