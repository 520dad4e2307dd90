#pragma once
// The state of one open date-picker dialog: the help text, the selectable range, the month shown
// and the day chosen so far. Accepting hands the chosen day to the one who opened it; cancelling
// hands nothing. Days are passed as year, month (1 to 12) and day, never as script dates, which
// would carry a time zone.

#include <QDate>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace kestrune::ui {

// The first day of the month a picker opens on: that of `initial`, moved to the nearest month
// inside [first, last] when it lies outside (the value itself is left alone).
QDate pickerStartMonth(const QDate& initial, const QDate& first, const QDate& last);

class DatePicker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QString helpText READ helpText CONSTANT)
    Q_PROPERTY(int shownYear READ shownYear NOTIFY shownChanged)
    Q_PROPERTY(int shownMonth READ shownMonth NOTIFY shownChanged)  // 1 to 12
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY shownChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY shownChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY shownChanged)
    Q_PROPERTY(QString chosenText READ chosenText NOTIFY chosenChanged)
    Q_PROPERTY(bool hasChoice READ hasChoice NOTIFY chosenChanged)

public:
    using Accepted = std::function<void(QDate)>;

    // The chosen day starts as `initial` when it lies in range, else as none.
    DatePicker(QString helpText, QDate first, QDate last, QDate initial, Accepted onAccepted,
               QObject* parent = nullptr);

    QString helpText() const { return helpText_; }
    QDate first() const { return first_; }
    QDate last() const { return last_; }
    QDate chosen() const { return chosen_; }
    int shownYear() const { return shown_.year(); }
    int shownMonth() const { return shown_.month(); }
    QString monthTitle() const;
    bool canGoBack() const;
    bool canGoForward() const;
    QString chosenText() const;
    bool hasChoice() const { return chosen_.isValid(); }

    Q_INVOKABLE void previousMonth();
    Q_INVOKABLE void nextMonth();
    Q_INVOKABLE bool isSelectable(int year, int month, int day) const;
    Q_INVOKABLE bool isChosen(int year, int month, int day) const;
    Q_INVOKABLE bool isToday(int year, int month, int day) const;
    // Ignored outside the range.
    Q_INVOKABLE void choose(int year, int month, int day);
    // Keyboard moves of the chosen day, shown with its month. A move never leaves the range: past
    // an end it stops there. Without a chosen day, the first move only chooses where it starts:
    // today, or the first selectable day of the month shown.
    Q_INVOKABLE void moveDays(int days);
    Q_INVOKABLE void moveMonths(int months);  // the same day, or the month's last when it is shorter
    Q_INVOKABLE void moveToWeekStart();       // weeks run Sunday to Saturday, as the grid shows them
    Q_INVOKABLE void moveToWeekEnd();
    // Hands the chosen day over (nothing happens without one) and says the picker is done.
    Q_INVOKABLE void accept();
    Q_INVOKABLE void cancel();

signals:
    void shownChanged();
    void chosenChanged();
    void finished();

private:
    // Chooses `date` moved into the range and shows its month.
    void moveTo(QDate date);
    // Chooses the start day when nothing is chosen yet; true when it did.
    bool chooseStart();

    QString helpText_;
    QDate first_;
    QDate last_;
    QDate shown_;  // first day of the month shown
    QDate chosen_;
    QDate today_;
    Accepted onAccepted_;
    bool done_ = false;
};

}  // namespace kestrune::ui
