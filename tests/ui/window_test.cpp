// The real window, driven through simulated user input on the offscreen platform.
#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>

#include "force_button.h"
#include "monitor_panel.h"
#include "plate_window.h"
#include "plate_image.h"

// Allocations of at least this many bytes fail, once: memory running out
// where the plate asks for much of it.
static std::atomic<std::size_t> failAllocationFrom{SIZE_MAX};

// Replaces the allocator of the whole test program, as the default new[] ends up here too. While
// the limit is SIZE_MAX no real request reaches it. Once a lower limit is set, the first request
// at or above it swaps the limit back to SIZE_MAX and throws; if two threads race, only the one
// whose exchange succeeds throws, so one setting gives one failure.
void* operator new(std::size_t size) {
  std::size_t limit = failAllocationFrom.load();
  if (size >= limit && failAllocationFrom.compare_exchange_strong(limit, SIZE_MAX)) throw std::bad_alloc();
  // malloc(0) may return null, which would look like memory running out, so a request for 0 bytes
  // asks for 1.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The memory comes from malloc, so both the plain and the sized delete must hand it to free;
// leaving either to the library would rely on its allocator matching ours.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

// Qt Test runs the private slots as test cases in the order they are declared, with init before
// each and cleanup after it. Each case therefore starts with a fresh window and plate and may
// leave them in whatever state it likes. The helpers above the slots section are not run as tests.
class WindowTest : public QObject {
  Q_OBJECT

 private:
  // Owns the window of the current case: made in init, released in cleanup. A case may reset it
  // earlier, since a second reset of an empty pointer does nothing.
  std::unique_ptr<PlateWindow> w;
  mp::Plate& plate() { return w->Plate(); }

  // Sends one mouse event of the given type to the image.
  void ImageEvent(QEvent::Type type, QPoint pos, Qt::MouseButtons held) {
    // The left button is named as the cause of the event even for a move; held says which buttons
    // are down once the event has happened, so a release passes NoButton. The position is relative
    // to the image and may lie outside it. sendEvent delivers at once, so the plate can be checked
    // on the next line.
    QMouseEvent e(type, pos, w->Controls().image->mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w->Controls().image, &e);
  }

  // Runs check on the error box as soon as it is up, then presses its OK button.
  void WhenErrorBoxShows(std::function<void(QMessageBox*)> check, int tries = 200) {
    // Must be called before the action that raises the box: that action does not return until the
    // box is closed, and this timer fires inside the box's own event loop. Each try is a fresh
    // single shot of 20 ms, so with 200 retries it looks for about 4 seconds before it fails.
    QTimer::singleShot(20, this, [this, check, tries] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box && tries > 0) return WhenErrorBoxShows(check, tries - 1);
      QVERIFY(box);
      QVERIFY(w->ShowingError());
      check(box);
      // A failed compare inside check returns only from check, so the box is still closed here and
      // the blocked caller goes on.
      box->button(QMessageBox::Ok)->click();
    });
  }

 private slots:
  void init() {
    w = std::make_unique<PlateWindow>();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  }
  void cleanup() { w.reset(); }

  // What the window shows before any input. A count of zero appears as four digits, "0000", while
  // later counts such as 3 or 100 appear without padding.
  void initialState() {
    QCOMPARE(w->windowTitle(), QString("MovePlate"));
    QCOMPARE(w->Controls().Of(mp::SettingId::MouseRadius).value->text(), QString("0"));
    QCOMPARE(w->Controls().Of(mp::SettingId::MinDistance).value->text(), QString("10"));
    QCOMPARE(w->Controls().Of(mp::SettingId::YellowAttachDistance).value->text(), QString("30"));
    QCOMPARE(w->Controls().Of(mp::SettingId::BlueAttachDistance).value->text(), QString("30"));
    QCOMPARE(w->Controls().count->text(), QString("0000"));
    QCOMPARE(w->Controls().countCaption->text(), QString("Anzahl Knotenpunkte:"));
    QVERIFY(w->Controls().cellsBox->isChecked());
    QCOMPARE(w->palette().color(QPalette::Window), QColor(Qt::black));
    QCOMPARE(w->Controls().countCaption->palette().color(QPalette::WindowText), QColor(Qt::white));
    QCOMPARE(w->Controls().countCaption->font().pixelSize(), 11);
  }

  // Pins the pixel positions, the Tab order and the focus marks. The later pixel checks and the
  // click positions in other cases rest on these rectangles, so moving a control means changing
  // those as well.
  void layout() {
    QCOMPARE(w->Controls().image->geometry(), QRect(8, 8, 777, 450));
    QCOMPARE(w->Controls().Of(mp::SettingId::MouseRadius).bar->geometry(), QRect(512, 469, 97, 15));
    QCOMPARE(w->Controls().createYellowsButton->geometry(), QRect(144, 509, 68, 15));
    QCOMPARE(w->Controls().cellsBox->geometry(), QRect(6, 492, 97, 13));
    QCOMPARE(w->Controls().Of(mp::SettingId::BlueAttachDistance).value->geometry(), QRect(114, 557, 24, 13));
    QCOMPARE(w->Controls().Of(mp::SettingId::YellowAttachDistance).bar->minimum(), 5);
    QCOMPARE(w->Controls().Of(mp::SettingId::YellowAttachDistance).bar->maximum(), 100);
    QCOMPARE(w->Controls().Of(mp::SettingId::YellowAttachDistance).bar->pageStep(), 5);
    QCOMPARE(w->Controls().Of(mp::SettingId::MouseRadius).bar->maximum(), 200);
    QCOMPARE(w->Controls().Of(mp::SettingId::MinDistance).bar->minimum(), 1);
    QCOMPARE(w->Controls().Of(mp::SettingId::MinDistance).bar->orientation(), Qt::Horizontal);
    // Tab follows the form's rows, left to right; Step and Tempo sit beside
    // the last two scroll bars.
    const PlateControls& c = w->Controls();
    const auto barOf = [&c](mp::SettingId id) { return c.Of(id).bar; };
    QWidget* order[] = {c.createButton, c.deleteButton, c.forceToggle, barOf(mp::SettingId::MouseRadius), c.cellsBox,
                        c.createBluesButton, c.pauseButton, c.createYellowsButton, barOf(mp::SettingId::MinDistance),
                        barOf(mp::SettingId::BlueAttachDistance), c.stepButton, barOf(mp::SettingId::YellowAttachDistance),
                        c.tempoBar};
    // Steps at least once, so it does not return the widget it was given unless the chain comes
    // full circle. It looks at the focus policy only, not at whether a control is enabled; that is
    // why the real Tab presses are tried separately below.
    const auto nextTabbable = [](QWidget* x) {
      do x = x->nextInFocusChain();
      while (!(x->focusPolicy() & Qt::TabFocus));
      return x;
    };
    // Compares neighbours: 13 controls give 12 pairs, and the start of the chain is checked on its
    // own after it.
    for (std::size_t i = 1; i < std::size(order); ++i) QCOMPARE(nextTabbable(order[i - 1]), order[i]);
    // The window's first control is "Create Pts": where the keyboard starts.
    QCOMPARE(nextTabbable(w.get()), c.createButton);
    // Every control that takes the keyboard is reached by Tab, once each
    // (Step while paused: it is greyed out otherwise).
    if (!w->Plate().Paused()) w->Plate().TogglePause();
    // The pause was switched on the plate itself and not by the button, so the controls are
    // brought up to date here; a disabled Step would be skipped by Tab and the list would come out
    // one short.
    w->Sync();
    // QApplication::focusWidget gives a widget only while one of the program's windows is active,
    // so the window is activated before the focus is set and read.
    w->activateWindow();
    c.createButton->setFocus();
    std::vector<QWidget*> reached{QApplication::focusWidget()};
    for (std::size_t k = 1; k < std::size(order); ++k) {
      // The key goes to whichever control has the focus now, as a user's would, so one control
      // that swallows Tab shows up as a repeated entry in the list.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      reached.push_back(QApplication::focusWidget());
    }
    QCOMPARE(reached, std::vector<QWidget*>(std::begin(order), std::end(order)));
    // The control with the keyboard has a yellow mark around it; the plate a grey edge.
    c.Of(mp::SettingId::MouseRadius).bar->setFocus();
    // grab paints the window with its children into a picture; the masks below drop the alpha byte
    // so that only the colour is compared.
    const QImage shown = w->grab().toImage();
    const QRect bar = c.Of(mp::SettingId::MouseRadius).bar->geometry();
    // The bar covers x 512 to 608 and its middle row is y 476, so the mark is looked for at x 510
    // here and at x 610 in the next check.
    QCOMPARE(shown.pixel(bar.left() - 2, bar.center().y()) & 0xFFFFFF, 0xFFC800u);
    QCOMPARE(shown.pixel(bar.right() + 2, bar.center().y()) & 0xFFFFFF, 0xFFC800u);
    QCOMPARE(shown.pixel(c.deleteButton->geometry().left() - 2, c.deleteButton->geometry().center().y()) & 0xFFFFFF,
             shown.pixel(3, 520) & 0xFFFFFF);  // no mark where the focus is not
    // The image starts at x 8, so x 7 is the column just outside it.
    QCOMPARE(shown.pixel(7, 200) & 0xFFFFFF, 0x606060u);
    w->resize(1000, 800);  // resizing moves nothing
    QCOMPARE(w->Controls().Of(mp::SettingId::MouseRadius).bar->geometry(), QRect(512, 469, 97, 15));
  }

  // The counts add up as 100, then 50 blues for 150, then yellows up to 200, of which delete takes
  // 100. Index 199 is thus the last agent made, and it must be yellow.
  void buttonsByMouseAndSpaceBar() {
    QTest::mouseClick(w->Controls().createButton, Qt::LeftButton);
    QCOMPARE(w->Controls().count->text(), QString("100"));
    QCOMPARE(plate().Agents().Get(1)->x, 212);
    w->Controls().createBluesButton->setFocus();
    QTest::keyClick(w->Controls().createBluesButton, Qt::Key_Space);
    QCOMPARE(w->Controls().count->text(), QString("150"));
    QTest::mouseClick(w->Controls().createYellowsButton, Qt::LeftButton);
    QCOMPARE(plate().Agents().Get(199)->kind, mp::AgentKind::Yellow);
    QTest::mouseClick(w->Controls().deleteButton, Qt::LeftButton);
    QCOMPARE(w->Controls().count->text(), QString("100"));
  }

  // Checks both that the step count stands still and that the loop is really off, since a loop
  // that spins without stepping would pass the first check alone.
  void pauseStopsAndResumesStepping() {
    QTRY_VERIFY_WITH_TIMEOUT(plate().Stats().steps > 3, 60000);
    QTest::mouseClick(w->Controls().pauseButton, Qt::LeftButton);
    QCOMPARE(w->palette().color(QPalette::Window), QColor(Qt::red));
    // The loop turns itself off only as events are handled, so this waits for it; the count is
    // read afterwards, when no step is still to come.
    QTRY_VERIFY(!w->IdleActive());  // the loop sleeps
    const auto steps = plate().Stats().steps;
    QTest::qWait(150);
    QCOMPARE(plate().Stats().steps, steps);
    QTest::mouseMove(w->Controls().image, QPoint(10, 10));  // an event wakes idle, which sleeps again
    QTRY_VERIFY(!w->IdleActive());
    QCOMPARE(plate().Stats().steps, steps);
    QTest::mouseClick(w->Controls().pauseButton, Qt::LeftButton);
    QCOMPARE(w->palette().color(QPalette::Window), QColor(Qt::black));
    QTRY_VERIFY_WITH_TIMEOUT(plate().Stats().steps > steps + 3, 60000);
  }

  // Goes from the bar to its label, to the plate's setting and to the agents that exist already.
  // The bar is 97 by 15 pixels, so x 92 falls on its right arrow and x 4 on its left one.
  void scrollBarsByKeyboardAndDragging() {
    QTest::mouseClick(w->Controls().Of(mp::SettingId::MouseRadius).bar, Qt::LeftButton, {}, QPoint(92, 7));  // the right arrow
    QCOMPARE(w->Controls().Of(mp::SettingId::MouseRadius).value->text(), QString("1"));
    QCOMPARE(plate().Get(mp::SettingId::MouseRadius).value, 1);
    QTest::mouseClick(w->Controls().Of(mp::SettingId::MouseRadius).bar, Qt::LeftButton, {}, QPoint(4, 7));  // the left arrow
    QCOMPARE(w->Controls().Of(mp::SettingId::MouseRadius).value->text(), QString("0"));
    w->Controls().Of(mp::SettingId::YellowAttachDistance).bar->setFocus();
    QTest::keyClick(w->Controls().Of(mp::SettingId::YellowAttachDistance).bar, Qt::Key_PageDown);
    QCOMPARE(w->Controls().Of(mp::SettingId::YellowAttachDistance).value->text(), QString("35"));
    QTest::mouseClick(w->Controls().createYellowsButton, Qt::LeftButton);
    mp::Agent* yellow = plate().Agents().Get(0);
    // A new agent takes the setting as it stands when it is made, here 30 plus one page of 5.
    QCOMPARE(yellow->attachDistance, 35);
    // Each intermediate position of a drag runs the handler.
    QList<int> seen;
    // Qt calls slots in the order they were connected, so this one reads the agent's distance
    // after the handlers connected before it have run.
    connect(w->Controls().Of(mp::SettingId::YellowAttachDistance).bar, &QScrollBar::valueChanged, this, [&](int) { seen << yellow->attachDistance; });
    w->Controls().Of(mp::SettingId::YellowAttachDistance).bar->setSliderDown(true);
    for (int v : {36, 37, 40}) w->Controls().Of(mp::SettingId::YellowAttachDistance).bar->setSliderPosition(v);
    w->Controls().Of(mp::SettingId::YellowAttachDistance).bar->setSliderDown(false);
    QCOMPARE(seen, (QList<int>{36, 37, 40}));
    // No change of position, no handler.
    yellow->attachDistance = 7;
    // This move does run the handler and overwrites the 7, so it is planted again on the next
    // line, now with the bar at its maximum.
    w->Controls().Of(mp::SettingId::YellowAttachDistance).bar->setValue(100);
    yellow->attachDistance = 7;
    // Page Down at 100 cannot change the value, so no signal comes and the planted 7 stays. Page
    // Up then goes to 95, which shows that the handler still works.
    QTest::keyClick(w->Controls().Of(mp::SettingId::YellowAttachDistance).bar, Qt::Key_PageDown);
    QCOMPARE(yellow->attachDistance, 7);
    QTest::keyClick(w->Controls().Of(mp::SettingId::YellowAttachDistance).bar, Qt::Key_PageUp);
    QCOMPARE(yellow->attachDistance, 95);
    w->Controls().cellsBox->setFocus();
    QTest::keyClick(w->Controls().cellsBox, Qt::Key_Space);
    QVERIFY(!plate().FieldOn());
  }

  // Paused throughout, so steps neither move the nodes nor change what the positions are compared
  // with.
  void clickRulesOnTheImage() {
    QTest::mouseClick(w->Controls().pauseButton, Qt::LeftButton);
    QTest::mouseMove(w->Controls().image, QPoint(100, 50));
    QTest::mouseClick(w->Controls().image, Qt::LeftButton, {}, QPoint(100, 50));
    QCOMPARE(plate().Agents().Count(), 1);
    QCOMPARE(plate().Agents().Get(0)->x, 100);
    QCOMPARE(plate().Agents().Get(0)->y, 50);
    // Pressed on the image, dragged out and released outside: no node, but
    // the pointer is tracked beyond the image.
    ImageEvent(QEvent::MouseButtonPress, QPoint(30, 30), Qt::LeftButton);
    ImageEvent(QEvent::MouseMove, QPoint(-40, 900), Qt::LeftButton);
    QCOMPARE(plate().MouseX(), -40);
    QCOMPARE(plate().MouseY(), 900);
    ImageEvent(QEvent::MouseButtonRelease, QPoint(-40, 900), Qt::NoButton);
    QCOMPARE(plate().Agents().Count(), 1);
    // A double click gives one click, whichever way the platform orders it.
    ImageEvent(QEvent::MouseMove, QPoint(200, 60), Qt::NoButton);
    using E = QEvent::Type;
    // The two orders differ in whether a second press comes before the double click event. Both
    // hold two releases but may add only one node, so the count goes from 1 to 2 and then to 3.
    const QList<QList<E>> orders = {
        {E::MouseButtonPress, E::MouseButtonRelease, E::MouseButtonDblClick, E::MouseButtonRelease},
        {E::MouseButtonPress, E::MouseButtonRelease, E::MouseButtonPress, E::MouseButtonDblClick, E::MouseButtonRelease}};
    int expected = 1;
    for (const QList<E>& order : orders) {
      for (E type : order)
        ImageEvent(type, QPoint(200, 60), type == E::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton);
      QCOMPARE(plate().Agents().Count(), ++expected);
    }
    QCOMPARE(w->Controls().count->text(), QString("3"));
  }

  // The sign starts at 1 and flips with each release of any mouse button, so a double click flips
  // it twice and leaves it as it was. The space bar involves no mouse release and leaves it alone.
  void attractRepelCountsEveryRelease() {
    QTest::mouseClick(w->Controls().forceToggle, Qt::RightButton);
    QCOMPARE(plate().ForceSign(), -1);
    QTest::mouseClick(w->Controls().forceToggle, Qt::RightButton);
    QCOMPARE(plate().ForceSign(), 1);
    QTest::mouseClick(w->Controls().forceToggle, Qt::MiddleButton);
    QCOMPARE(plate().ForceSign(), -1);
    QTest::mouseClick(w->Controls().forceToggle, Qt::LeftButton);
    QCOMPARE(plate().ForceSign(), 1);
    QTest::mouseDClick(w->Controls().forceToggle, Qt::LeftButton);  // two releases
    QCOMPARE(plate().ForceSign(), 1);
    w->Controls().forceToggle->setFocus();
    QTest::keyClick(w->Controls().forceToggle, Qt::Key_Space);
    QCOMPARE(plate().ForceSign(), 1);
  }

  void errorBoxWithoutFullStop() {
    // Starts at -1 so that a check that never ran cannot pass for zero steps.
    int stepsWhileShown = -1;
    WhenErrorBoxShows([&](QMessageBox* box) {
      QCOMPARE(box->text(), QString("Zu viele Einträge in der Liste (-100)"));
      QCOMPARE(box->windowTitle(), QString("MovePlate"));
      QCOMPARE(box->icon(), QMessageBox::Critical);
      const auto steps = plate().Stats().steps;
      // The wait handles events inside the box's loop, so a stepping loop that was still awake
      // would show here.
      QTest::qWait(100);  // no step while the box is up
      stepsWhileShown = static_cast<int>(plate().Stats().steps - steps);
    });
    // Deleting 100 from an empty plate raises the error. The click returns only when the box has
    // been closed, so the locals captured by reference are still alive when check runs.
    QTest::mouseClick(w->Controls().deleteButton, Qt::LeftButton);
    QCOMPARE(stepsWhileShown, 0);
    QCOMPARE(w->Controls().count->text(), QString("0000"));
    const auto steps = plate().Stats().steps;
    QTRY_VERIFY_WITH_TIMEOUT(plate().Stats().steps > steps, 60000);  // the plate goes on
  }

  // The error arises in the stepping loop rather than in a click. The plate is paused while the
  // bad link is planted, so no step meets it before the box's watcher is in place.
  void errorBoxFromAStep() {
    QTest::mouseClick(w->Controls().pauseButton, Qt::LeftButton);
    QTest::mouseMove(w->Controls().image, QPoint(100, 50));
    QTest::mouseClick(w->Controls().image, Qt::LeftButton, {}, QPoint(100, 50));
    // Off the grid the node keeps a link to a position the list lacks, so the
    // bond lines fail; the next step wraps it back and its check renews them.
    plate().Agents().Get(0)->x = 900;
    plate().Agents().Get(0)->links.push_back(7);
    bool shown = false;
    WhenErrorBoxShows([&](QMessageBox* box) {
      QCOMPARE(box->text(), QString("Listenindex überschreitet das Maximum (7)"));
      shown = true;
    });
    QTest::mouseClick(w->Controls().pauseButton, Qt::LeftButton);
    // The wait runs the event loop, in which the step fails, the box opens and its check sets
    // shown.
    QTRY_VERIFY(shown);
    QVERIFY(!plate().Paused());  // an error does not pause
    const auto steps = plate().Stats().steps;
    QTRY_VERIFY_WITH_TIMEOUT(plate().Stats().steps > steps, 60000);
  }

  // Rapid clicks on the image and every button in random order while the
  // plate steps; error boxes are closed as they come up.
  void abuseWithRapidClicks() {
    QTimer closer;
    // A repeating timer, as the number of boxes is not known beforehand. It also fires in a box's
    // own loop, without which the click that raised the box would never return.
    connect(&closer, &QTimer::timeout, this, [] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->button(QMessageBox::Ok)->click();
    });
    closer.start(5);
    std::uint32_t seed = 12345;
    // A linear congruential generator whose 32 bit product wraps by design. The low bits of such a
    // generator repeat after short periods, so the lowest 8 are dropped before the remainder is
    // taken.
    auto next = [&seed](std::uint32_t n) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 8) % n;
    };
    QPushButton* buttons[] = {w->Controls().createButton, w->Controls().createBluesButton, w->Controls().createYellowsButton, w->Controls().deleteButton, w->Controls().pauseButton};
    const Qt::MouseButton mouseButtons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
    for (int k = 0; k < 1000; ++k) {
      // Of the 8 values, 0 to 4 pick a button from the list, 5 the force toggle, and 6 and 7 the
      // image.
      const std::uint32_t target = next(8);
      if (target < 5) {
        // Above 2500 agents the three create buttons turn into index 3, delete, so the plate stays
        // small enough for steps to finish in time.
        const bool full = target < 3 && plate().Agents().Count() > 2500;
        QTest::mouseClick(buttons[full ? 3 : target], Qt::LeftButton);
      } else if (target == 5) {
        QTest::mouseClick(w->Controls().forceToggle, mouseButtons[next(3)]);
      } else {
        // Gives x 0 to 776 and y 0 to 449, just the points of the 777 by 450 image.
        const QPoint at(static_cast<int>(next(777)), static_cast<int>(next(450)));
        QTest::mouseMove(w->Controls().image, at);
        QTest::mouseClick(w->Controls().image, Qt::LeftButton, {}, at);
      }
      if (k % 10 == 0) QTest::qWait(1);  // let some steps run
    }
    QTRY_VERIFY_WITH_TIMEOUT(plate().Stats().steps > 10, 60000);
    QCOMPARE(w->Controls().count->text(), QString::number(plate().Agents().Count()));
  }

  // Thirty clicks of 100 make 3000 agents. The window is destroyed while the plate is not paused,
  // so whatever the loop still has pending must cope with that; cleanup then finds an empty
  // pointer.
  void closeWhileRunningWithThousandsOfAgents() {
    for (int i = 0; i < 30; ++i) QTest::mouseClick(w->Controls().createButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(plate().Stats().steps > 3, 60000);
    QVERIFY(w->close());
    w.reset();  // frees agents, list and cells
  }

  void monitorsShowTheCounters() {
    QTest::mouseClick(w->Controls().pauseButton, Qt::LeftButton);
    QTest::mouseClick(w->Controls().createButton, Qt::LeftButton);
    QTest::mouseClick(w->Controls().createButton, Qt::LeftButton);
    for (int i = 0; i < 3; ++i) QTest::mouseClick(w->Controls().stepButton, Qt::LeftButton);
    // Two hundreds less one leave 100 agents, which the expected 24, 25 and 51 add up to.
    QTest::mouseClick(w->Controls().deleteButton, Qt::LeftButton);
    // The monitors' own timer, however late it comes.
    QTRY_COMPARE_WITH_TIMEOUT(w->Controls().monitors->kinds->text(), QString("24 / 25 / 51"), 60000);
    QCOMPARE(w->Controls().monitors->stepsCaption->text(), QString("Schritte:"));
    QCOMPARE(w->Controls().monitors->steps->text(), QString::number(plate().Stats().steps));
    // The expected figure is the plain sum of the lengths of all link lists, so a link listed by
    // both of its ends counts twice.
    std::int64_t links = 0;
    for (int i = 0; i < plate().Agents().Count(); ++i) links += static_cast<std::int64_t>(plate().Agents().Get(i)->links.size());
    QCOMPARE(w->Controls().monitors->bonds->text(), QString::number(links));
    QCOMPARE(w->Controls().monitors->kindsCaption->text(), QString("Rot / Blau / Gelb:"));
    QTRY_COMPARE_WITH_TIMEOUT(w->Controls().monitors->rate->text(), QString("0"), 60000);  // paused for a second
  }

  void stepButtonStepsOnceOnlyWhilePaused() {
    QTest::mouseClick(w->Controls().pauseButton, Qt::LeftButton);
    // Once the loop is off, only the Step button can raise the count, which makes the exact
    // compares with steps + 1 and steps + 2 possible.
    QTRY_VERIFY(!w->IdleActive());
    auto steps = plate().Stats().steps;
    const auto version = plate().ImageVersion();
    QTest::mouseClick(w->Controls().stepButton, Qt::LeftButton);
    QCOMPARE(plate().Stats().steps, steps + 1);
    QVERIFY(plate().ImageVersion() > version);
    w->Controls().stepButton->setFocus();
    QTest::keyClick(w->Controls().stepButton, Qt::Key_Space);
    QCOMPARE(plate().Stats().steps, steps + 2);
    QTest::mouseClick(w->Controls().pauseButton, Qt::LeftButton);  // running again
    w->Controls().tempoBar->setValue(0);                    // one step a second
    // Lets a step that is already due happen first. At one step a second the loop is then unlikely
    // to step between reading the count and comparing it, so a rise would come from the button.
    QTest::qWait(50);
    steps = plate().Stats().steps;
    QTest::mouseClick(w->Controls().stepButton, Qt::LeftButton);
    QCOMPARE(plate().Stats().steps, steps);
  }

  // Every 20 positions multiply the tempo by ten, from 1 a second at 0 to 1000 at 60; the last
  // position gives 0, which means no limit.
  void tempoLimitsTheStepRate() {
    QCOMPARE((QList<int>{PlateWindow::TempoAt(0), PlateWindow::TempoAt(20), PlateWindow::TempoAt(40),
                         PlateWindow::TempoAt(60), PlateWindow::TempoAt(PlateWindow::kTempoMax)}),
             (QList<int>{1, 10, 100, 1000, 0}));
    w->Controls().tempoBar->setValue(20);
    QCOMPARE(w->Controls().tempoLabel->text(), QString("Tempo: 10/s"));
    // Paced: each pass of the loop starts the next once, after a delay.
    QVERIFY(w->IdlePaced());
    // Ten steps a second make a period of 100 ms, so after one pass the delay left lies between 0
    // and 100.
    w->IdleStep();
    QVERIFY(w->IdleDelayMs() >= 0 && w->IdleDelayMs() <= 100);
    w->Controls().tempoBar->setValue(PlateWindow::kTempoMax);
    QCOMPARE(w->Controls().tempoLabel->text(), QString("Tempo: max"));
    QVERIFY(!w->IdlePaced());
    QCOMPARE(w->IdleDelayMs(), 0);
    // The beat, on a clock of our own (ms): 10 a second from t = 0.
    const auto ms = [](std::int64_t t) { return t * 1000000; };
    // The pacer takes its times in nanoseconds, which ms makes from milliseconds, and returns its
    // delays in milliseconds.
    StepPacer pacer;
    pacer.SetTempo(10, 0);
    QCOMPARE(pacer.DelayAfterStep(ms(30)), std::int64_t{70});  // a step of 30 ms waits the rest of its period
    QCOMPARE(pacer.DelayAfterStep(ms(100)), std::int64_t{100});  // on the beat
    // The next beat was due at 200, so the step at 750 is far too late. The expected delays fit a
    // beat moved to 650: the one at 750 has passed by 751, and from 752 it is 98 ms to the one at
    // 850.
    QCOMPARE(pacer.DelayAfterStep(ms(750)), std::int64_t{0});  // late: the beat falls one period behind ...
    QCOMPARE(pacer.DelayAfterStep(ms(751)), std::int64_t{0});
    QCOMPARE(pacer.DelayAfterStep(ms(752)), std::int64_t{98});  // ... and is kept again, no burst
    QCOMPARE(pacer.DelayAfterStep(ms(850)), std::int64_t{100});
    pacer.SetTempo(0, ms(900));
    QCOMPARE(pacer.DelayAfterStep(ms(901)), std::int64_t{0});
  }

  void extrasLeaveTheOriginalLayoutAlone() {
    // The second argument leaves out the added controls, so this window serves as the model the
    // full one is compared with.
    PlateWindow original(nullptr, false);
    QVERIFY(!original.Controls().monitors && !original.Controls().stepButton);
    const QList<QWidget*> extras = {w->Controls().stepButton, w->Controls().tempoBar, w->Controls().tempoLabel, w->Controls().monitors->steps,
                                    w->Controls().monitors->kindsCaption, w->Controls().monitors->bonds};
    for (QWidget* e : extras) QVERIFY(e->geometry().left() >= 620 && e->geometry().bottom() <= 590);
    // Takes direct children only, as the inner parts of a control are placed relative to it. They
    // are matched by object name, so each of them needs a name that is the same in both windows.
    for (QWidget* c : original.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      auto* mine = w->findChild<QWidget*>(c->objectName(), Qt::FindDirectChildrenOnly);
      QVERIFY2(mine, qPrintable(c->objectName()));
      QCOMPARE(mine->geometry(), c->geometry());
      for (QWidget* e : extras) QVERIFY(!e->geometry().intersects(c->geometry()));
    }
  }

  // Labels grow with their numbers: none is ever cut, in the window or by it.
  void numbersAreNeverCut() {
    QTest::mouseClick(w->Controls().pauseButton, Qt::LeftButton);
    // These calls go to the plate directly and bypass the window; the button click after them
    // brings the total to 1000 times 100 agents and updates the label.
    for (int i = 0; i < 999; ++i) plate().CreatePoints();
    QTest::mouseClick(w->Controls().createButton, Qt::LeftButton);
    QTest::mouseClick(w->Controls().stepButton, Qt::LeftButton);
    QCOMPARE(w->Controls().count->text(), QString("100000"));
    QCOMPARE(w->Controls().monitors->kinds->text(), QString("24000 / 25000 / 51000"));
    for (QLabel* l : {w->Controls().count, w->Controls().monitors->kinds, w->Controls().monitors->bonds, w->Controls().monitors->steps}) {
      const int needed = l->fontMetrics().horizontalAdvance(l->text());
      QVERIFY2(l->width() >= needed, qPrintable(l->objectName()));
      // The label may have grown past the window's right edge, where its own width would still
      // look sufficient.
      QVERIFY2(l->geometry().left() + needed <= w->width(), qPrintable(l->objectName()));
    }
  }

  void scrollBarKeysGoTheWayTheyPoint() {
    QScrollBar* bar = w->Controls().Of(mp::SettingId::YellowAttachDistance).bar;  // 5 ... 100 from 30, a page is 5
    bar->setFocus();
    // The rows depend on their order, as each label follows from the row before: 30 goes to 31,
    // 32, 31, 30, then 35 and 30 by pages, then to the two ends.
    const struct {
      Qt::Key key;
      const char* label;
    } presses[] = {{Qt::Key_Right, "31"}, {Qt::Key_Down, "32"},     {Qt::Key_Left, "31"}, {Qt::Key_Up, "30"},
                   {Qt::Key_PageDown, "35"}, {Qt::Key_PageUp, "30"}, {Qt::Key_End, "100"}, {Qt::Key_Home, "5"}};
    for (const auto& p : presses) {
      QTest::keyClick(bar, p.key);
      QCOMPARE(w->Controls().Of(mp::SettingId::YellowAttachDistance).value->text(), QString(p.label));
    }
    QCOMPARE(plate().Get(mp::SettingId::YellowAttachDistance).value, 5);
  }

  // Memory running out in a step: the box says so, the plate starts afresh
  // (keeping what the user set), and the program goes on.
  void outOfMemoryResetsThePlate() {
    // Paused, so the one step that runs is the Step button's, while the limit is set.
    QTest::mouseClick(w->Controls().pauseButton, Qt::LeftButton);
    for (int i = 0; i < 200; ++i) QTest::mouseClick(w->Controls().createButton, Qt::LeftButton);
    w->Controls().Of(mp::SettingId::MouseRadius).bar->setValue(40);
    bool shown = false;
    WhenErrorBoxShows([&](QMessageBox* box) {
      QCOMPARE(box->text(), QString("Zu wenig Arbeitsspeicher. Die Platte wurde zurückgesetzt."));
      shown = true;
    });
    // Set only now, after the agents are made, so that the single failure falls in the step. With
    // 20,000 agents, a copy taking 5 bytes for each already reaches the limit.
    failAllocationFrom = 100000;  // the step's copies for 20,000 agents are larger
    QTest::mouseClick(w->Controls().stepButton, Qt::LeftButton);
    // Lifts the limit in case nothing reached it, so that a later allocation or another case does
    // not fail in its place.
    failAllocationFrom = SIZE_MAX;
    QVERIFY(shown);
    QCOMPARE(plate().Agents().Count(), 0);
    QCOMPARE(w->Controls().count->text(), QString("0000"));
    // The reset clears the agents and the step count, but the pause and the mouse radius of 40
    // must survive it.
    QCOMPARE(plate().Stats().steps, 0);
    QVERIFY(plate().Paused());
    QCOMPARE(w->Controls().Of(mp::SettingId::MouseRadius).value->text(), QString("40"));
    QTest::mouseClick(w->Controls().createButton, Qt::LeftButton);
    QTest::mouseClick(w->Controls().pauseButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(plate().Stats().steps > 3, 60000);
    QCOMPARE(w->Controls().count->text(), QString("100"));
  }
};

// Makes a main that creates the QApplication and runs the slots of WindowTest. The .moc included
// after it is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
