// The picture of the main window the README and the docs show: a plate of
// 350 agents stepping under the mouse's force, an agent inspected. Not a
// test; scripts/make_screenshots.sh runs it: window_pictures PNG.
#include <QApplication>
#include <QBuffer>
#include <QMouseEvent>
#include <QTest>
#include <iostream>

#include "io/output_file.h"
#include "main_window_fixture.h"
#include "monitor_panel.h"
#include "plate_image.h"
#include "plot_panel.h"

class WindowPictures : public MainWindowFixture {
  Q_OBJECT
 public:
  explicit WindowPictures(QString path) : path_(std::move(path)) {}

 private slots:
  void inspectedAgent() {
    for (int i = 0; i < 3; ++i) QTest::mouseClick(PlateOf(*w)->Controls().createButton, Qt::LeftButton);
    QTest::mouseClick(PlateOf(*w)->Controls().createBluesButton, Qt::LeftButton);
    PlateOf(*w)->Controls().Of(mp::SettingId::MouseRadius).bar->setValue(50);
    // The pointer over the plate (offscreen, QTest moves no pointer).
    const QPoint at(400, 220);
    QMouseEvent move(QEvent::MouseMove, at, PlateOf(*w)->Controls().image->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(PlateOf(*w)->Controls().image, &move);
    QTRY_VERIFY_WITH_TIMEOUT(plate().Stats().steps > 300, 60000);
    for (int i = 0; i < plate().Agents().Count(); ++i)
      if (plate().Agents().Get(i)->links.size() >= 3) {
        const mp::Agent& a = *plate().Agents().Get(i);
        QTest::mouseClick(PlateOf(*w)->Controls().image, Qt::RightButton, {}, QPoint(a.x, a.y));
        break;
      }
    QTest::qWait(1000);  // a second of stepping for the rate monitor
    PlateOf(*w)->Controls().monitors->Refresh();
    PanelOf(*w)->Refresh();
    // Through the programs' one writer: the file is replaced whole or not at all.
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly) && w->grab().save(&buffer, "PNG"));
    mp::Reason why;
    QVERIFY2(mp::WriteOutputFile(path_.toStdString(), png.constData(), static_cast<std::size_t>(png.size()), &why),
             why.English().c_str());
  }

 private:
  QString path_;
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::cerr << "usage: window_pictures PNG\n";
    return 2;
  }
  WindowPictures pictures(QString::fromLocal8Bit(argv[1]));
  return QTest::qExec(&pictures, QStringList{QString::fromLocal8Bit(argv[0])});
}

#include "window_pictures.moc"
