#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow w;
  w.setWindowTitle(QStringLiteral("Kurvix"));
  w.resize(1130, 916);
  w.show();
  return app.exec();
}
