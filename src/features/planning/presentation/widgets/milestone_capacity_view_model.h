/*
 * Splits one CapacityFigures value into separate read-only properties for QML, each with its own
 * change signal. The inputs are fixed at construction and only the team summary moves: the
 * subscription's callback calls show, which replaces figures_ as a whole and then publishes
 * through notifier_. Getters read straight from the stored figures and do no capacity arithmetic
 * of their own.
 */
#pragma once
// The view model of MilestoneCapacityIndicator: the capacity figures of one milestone, recomputed
// whenever the team's capacity summary changes. Colours are theme role names ("error",
// "positive").

#include "features/planning/presentation/widgets/capacity_figures.h"
#include "platform/providers/container.h"
#include "platform/ui/property_notifier.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

// Readers should branch on form first. Under Nothing and Hint the other figures are defaults:
// texts are empty, weights are 0, and the status reads as on track although nothing was measured.
class MilestoneCapacityViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(Form form READ form NOTIFY formChanged)
    Q_PROPERTY(bool compact READ compact CONSTANT)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(QString statusColor READ statusColor NOTIFY statusColorChanged)
    Q_PROPERTY(QString statusIcon READ statusIcon NOTIFY statusIconChanged)
    Q_PROPERTY(QString costText READ costText NOTIFY costTextChanged)
    // A number to QML, which knows no 64-bit integer type.
    Q_PROPERTY(double totalPoints READ totalPoints NOTIFY totalPointsChanged)
    Q_PROPERTY(QString compactText READ compactText NOTIFY compactTextChanged)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY tooltipChanged)
    Q_PROPERTY(QString completedCostText READ completedCostText NOTIFY completedCostTextChanged)
    Q_PROPERTY(QString completedValue READ completedValue NOTIFY completedValueChanged)
    Q_PROPERTY(QString completedSub READ completedSub NOTIFY completedSubChanged)
    Q_PROPERTY(QString remainingValue READ remainingValue NOTIFY remainingValueChanged)
    Q_PROPERTY(QString remainingSub READ remainingSub NOTIFY remainingSubChanged)
    Q_PROPERTY(bool remainingHighlighted READ remainingHighlighted NOTIFY remainingHighlightedChanged)
    Q_PROPERTY(QString availableValue READ availableValue NOTIFY availableValueChanged)
    Q_PROPERTY(QString availableSub READ availableSub NOTIFY availableSubChanged)
    Q_PROPERTY(bool showShortfall READ showShortfall NOTIFY showShortfallChanged)
    Q_PROPERTY(QString shortfallText READ shortfallText NOTIFY shortfallTextChanged)
    Q_PROPERTY(bool barOver READ barOver NOTIFY barOverChanged)
    Q_PROPERTY(QString remainingColor READ remainingColor NOTIFY remainingColorChanged)
    Q_PROPERTY(double capacityFraction READ capacityFraction NOTIFY capacityFractionChanged)
    Q_PROPERTY(int doneWeight READ doneWeight NOTIFY doneWeightChanged)
    Q_PROPERTY(int remainingWeight READ remainingWeight NOTIFY remainingWeightChanged)
    Q_PROPERTY(int emptyWeight READ emptyWeight NOTIFY emptyWeightChanged)

public:
    // Repeats CapacityForm with capitalised names, since QML reaches enum values only when they
    // start with a capital. A form added there needs a value here and a case in form(), or it
    // shows as Full.
    enum class Form { Nothing, Hint, Completed, Compact, Full };
    Q_ENUM(Form)

    static constexpr const char* positive = "positive";
    // Used for the status colour as well as the bar's remaining segment, so both name the same
    // theme role.
    static constexpr const char* caution = "caution";

    // The inputs are copied and not changed afterwards, so a milestone whose points or dates have
    // moved needs a new view model.
    MilestoneCapacityViewModel(ProviderContainer& container, CapacityInputs inputs, QObject* parent = nullptr);

    const CapacityFigures& figures() const { return figures_; }
    const CapacityInputs& inputs() const { return inputs_; }

    Form form() const;
    // The size that was asked for, not the form in use: it can be true while form is Nothing or
    // Completed.
    bool compact() const { return inputs_.compact; }
    QString statusText() const { return figures_.statusText; }
    QString statusColor() const;
    QString statusIcon() const;
    QString costText() const { return figures_.costText; }
    // Comes from the inputs, so it holds even when form is Hint and the costs are empty. The
    // property hands it on as a double, exact up to 2^53.
    qint64 totalPoints() const { return inputs_.totalPoints; }
    QString compactText() const { return figures_.compactText; }
    QString tooltip() const { return figures_.tooltip; }
    QString completedCostText() const { return figures_.completedCostText; }
    // This and the five texts after it are filled for Compact and Full; a completed milestone has
    // completedCostText instead.
    QString completedValue() const { return figures_.completedValue; }
    QString completedSub() const { return figures_.completedSub; }
    QString remainingValue() const { return figures_.remainingValue; }
    QString remainingSub() const { return figures_.remainingSub; }
    bool remainingHighlighted() const { return figures_.remainingHighlighted; }
    QString availableValue() const { return figures_.availableValue; }
    QString availableSub() const { return figures_.availableSub; }
    bool showShortfall() const { return figures_.showShortfall; }
    // Empty unless showShortfall is true.
    QString shortfallText() const { return figures_.shortfallText; }
    // Weighs done plus remaining work against capacity, whereas the status weighs the remaining
    // work alone. Done 8, remaining 5 and capacity 10 give a load of 0.5, on track, yet the bar is
    // over because 13 exceeds 10.
    bool barOver() const { return figures_.bar.over; }
    // The error colour when over capacity, caution otherwise; QML applies the 70 % opacity.
    QString remainingColor() const
    {
        return figures_.bar.over ? QStringLiteral("error") : QString::fromLatin1(caution);
    }
    double capacityFraction() const { return figures_.bar.capacityFraction; }
    // A hidden segment reads as 0 and a shown one as at least 1, so the weight alone tells QML
    // whether to draw it.
    int doneWeight() const { return figures_.bar.done.shown ? figures_.bar.done.weight : 0; }
    int remainingWeight() const { return figures_.bar.remaining.shown ? figures_.bar.remaining.weight : 0; }
    int emptyWeight() const { return figures_.bar.empty.shown ? figures_.bar.empty.weight : 0; }

signals:
    // A property derived from others, such as statusColor, has a signal of its own too, so a
    // binding can follow it without knowing what it is computed from.
    void formChanged();
    void statusTextChanged();
    void statusColorChanged();
    void statusIconChanged();
    void costTextChanged();
    void totalPointsChanged();
    void compactTextChanged();
    void tooltipChanged();
    void completedCostTextChanged();
    void completedValueChanged();
    void completedSubChanged();
    void remainingValueChanged();
    void remainingSubChanged();
    void remainingHighlightedChanged();
    void availableValueChanged();
    void availableSubChanged();
    void showShortfallChanged();
    void shortfallTextChanged();
    void barOverChanged();
    void remainingColorChanged();
    void capacityFractionChanged();
    void doneWeightChanged();
    void remainingWeightChanged();
    void emptyWeightChanged();

private:
    void show(const CapacitySummary& summary);

    CapacityInputs inputs_;
    CapacityFigures figures_;
    // The callback behind it captures this and writes figures_. Being declared after figures_, it
    // is destroyed before them.
    Subscription subscription_;
    // Initialised here, before the constructor body runs, so show can already use it when the
    // subscription is made.
    ui::PropertyNotifier notifier_{this};
};

}  // namespace kestrune
