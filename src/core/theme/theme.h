#pragma once
// The theme as QML sees it (the context property "theme"): every colour role of the current
// theme by its name (theme.primary, theme.onSurfaceVariant, ...), the AppColors (theme.healthGood,
// ...), the card border colour and the shape sizes, and `dark`. It follows the system's light or
// dark appearance and blends between the two themes over 200 ms when that changes.

#include "core/theme/app_theme.h"

#include <QColor>
#include <QHash>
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

    // `text` at the nearest tone of its hue that reads on `background` (a translucent background
    // is taken over the current surface); `text` itself when it already does.
    Q_INVOKABLE QColor textOn(const QColor& text, const QColor& background) const;
    // The same over `below` (what a translucent background lies on) instead of the surface.
    Q_INVOKABLE QColor textOn(const QColor& text, const QColor& background, const QColor& below) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(const ThemeData& from, const ThemeData& to, double t);

    bool dark_ = false;
    bool following_ = false;
    QVariantAnimation blend_;
    // The answers of textOn by text and opaque background: every tile of a list asks the same few,
    // and an answer can take dozens of tone searches.
    mutable QHash<quint64, QRgb> readable_;
};

}  // namespace kestrune
