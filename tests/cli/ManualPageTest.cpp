// The manual page as man and groff read it: no warning, and every character it asks for is drawn.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace {

struct TFormatted {
  int Status = -1;
  QByteArray Out, Err;
};

TFormatted Format(const QString& program, const QStringList& args) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The page as a UTF-8 terminal of 80 columns shows it, never through a pager.
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
  env.insert(QStringLiteral("MANPAGER"), QStringLiteral("cat"));
  env.insert(QStringLiteral("PAGER"), QStringLiteral("cat"));
  p.setProcessEnvironment(env);
  p.start(program, args);
  TFormatted r;
  // man-db and groff-base come with scripts/setup: a missing one is a failure, not a skip.
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) {
    ADD_FAILURE() << program.toStdString() << " did not run: " << p.errorString().toStdString();
    return r;
  }
  r.Status = p.exitCode();
  r.Out = p.readAllStandardOutput();
  r.Err = p.readAllStandardError();
  return r;
}

TEST(ManualPage, FormatsWithoutAWarningAndDrawsEveryCharacter) {
  // The installed page (the version filled in) and its source.
  for (const char* page : {KURVIX_MAN_PAGE, KURVIX_MAN_PAGE_SOURCE}) {
    SCOPED_TRACE(page);
    const QString path = QString::fromLatin1(page);
    const TFormatted man =
        Format(QStringLiteral("man"), {QStringLiteral("--warnings"), QStringLiteral("-l"), path});
    EXPECT_EQ(man.Status, 0);
    EXPECT_TRUE(man.Err.isEmpty()) << man.Err.toStdString();
    // Every warning groff has.
    const TFormatted groff = Format(
        QStringLiteral("groff"), {QStringLiteral("-man"), QStringLiteral("-ww"), QStringLiteral("-z"), path});
    EXPECT_EQ(groff.Status, 0);
    EXPECT_TRUE(groff.Err.isEmpty()) << groff.Err.toStdString();
    // The menu path keeps its separator.
    const QString text = QString::fromUtf8(man.Out);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("View\\s+\u203A\\s+Zoom\\s+to\\s+Fit"))))
        << text.toStdString();
  }
}

}  // namespace
