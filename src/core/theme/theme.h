#pragma once
// The theme as QML sees it (the context property "theme"): every colour role of the current
// theme by its name (theme.primary, theme.onSurfaceVariant, ...), the AppColors (theme.healthGood,
// ...), the card border colour and the shape sizes, and `dark`. It follows the system's light or
// dark appearance and blends between the two themes over 200 ms when that changes.

#include "core/theme/app_theme.h"

#include <QQmlPropertyMap>
#include <QVariantAnimation>

namespace kestrune {

class Theme : public QQmlPropertyMap {
    Q_OBJECT

public:
    static constexpr int blendMs = 200;

    explicit Theme(QObject* parent = nullptr);

    bool isDark() const { return dark_; }
    // Switches to the dark or the light theme, blending when `animate` is set.
    void setDark(bool dark, bool animate);
    // Follows the system's appearance from now on (its palette's window colour).
    void followSystem();

    // True when the application palette's window colour is dark.
    static bool systemPrefersDark();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(const ThemeData& from, const ThemeData& to, double t);

    bool dark_ = false;
    bool following_ = false;
    QVariantAnimation blend_;
};

}  // namespace kestrune
