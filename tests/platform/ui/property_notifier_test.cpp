// Only the signals of properties whose values changed are emitted, each once.
#include "platform/ui/property_notifier.h"

#include <QSignalSpy>
#include <QVariantList>

#include <gtest/gtest.h>

namespace {

class Sample : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    // Two views of one value share a signal.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY rowsChanged)
    Q_PROPERTY(QString title READ title CONSTANT)

public:
    int count() const { return count_; }
    QString text() const { return text_; }
    QVariantList rows() const { return rows_; }
    bool empty() const { return rows_.isEmpty(); }
    QString title() const { return QStringLiteral("t"); }

    void set(int count, const QString& text, const QVariantList& rows)
    {
        count_ = count;
        text_ = text;
        rows_ = rows;
        notifier_.publish();
    }

signals:
    void countChanged();
    void textChanged();
    void rowsChanged();

private:
    int count_ = 0;
    QString text_;
    QVariantList rows_;
    kestrune::ui::PropertyNotifier notifier_{this};
};

TEST(PropertyNotifier, EmitsOnlyTheSignalsOfChangedValues)
{
    Sample sample;
    QSignalSpy count(&sample, &Sample::countChanged), text(&sample, &Sample::textChanged),
        rows(&sample, &Sample::rowsChanged);
    const auto emitted = [&] {
        const QList<int> seen{int(count.count()), int(text.count()), int(rows.count())};
        count.clear();
        text.clear();
        rows.clear();
        return seen;
    };
    const QVariantList one{QVariantMap{{"id", 1}}};
    const QVariantList other{QVariantMap{{"id", 2}}};
    struct Step {
        int count;
        const char* text;
        QVariantList rows;
        QList<int> emitted;
    } steps[] = {
        // Nothing is known of what was read before the first publish: every signal.
        {0, "", {}, {1, 1, 1}},
        {0, "", {}, {0, 0, 0}},
        {1, "", {}, {1, 0, 0}},
        {1, "a", {}, {0, 1, 0}},
        // Both properties of the shared signal change: it is emitted once.
        {1, "a", one, {0, 0, 1}},
        // Equal contents are no change; other contents are.
        {1, "a", QVariantList{QVariantMap{{"id", 1}}}, {0, 0, 0}},
        {1, "a", other, {0, 0, 1}},
        {2, "b", {}, {1, 1, 1}},
    };
    for (const Step& s : steps) {
        sample.set(s.count, QString::fromLatin1(s.text), s.rows);
        EXPECT_EQ(emitted(), s.emitted) << s.count << " " << s.text;
    }
}

// A slot that destroys the object mid-way stops the remaining emissions.
TEST(PropertyNotifier, StopsWhenASlotDestroysTheObject)
{
    auto* sample = new Sample;
    sample->set(0, "", {});
    int after = 0;
    QObject::connect(sample, &Sample::countChanged, [&] { delete sample; });
    QObject::connect(sample, &Sample::textChanged, [&] { ++after; });
    sample->set(1, "a", {});
    EXPECT_EQ(after, 0);
}

}  // namespace

#include "property_notifier_test.moc"
