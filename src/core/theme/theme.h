#pragma once
// The theme as QML sees it (the singleton Theme): every colour role of the current
// theme by its name (Theme.primary, Theme.onSurfaceVariant, ...), the AppColors (Theme.healthGood,
// ...), the named palette colours, the card border colour and the shape sizes, and `dark`. It
// follows the system's light or dark appearance and blends between the two themes over 200 ms
// when that changes.
//
// The palette colours are named in one of two ways (their values are in palette_colors.h):
// "<hue><shade>" is a Material shade with one value in both themes (Theme.orange500,
// Theme.amber700, Theme.white); "<hue><Use>" is a hue at the tone and opacity one use needs, with
// a light and a dark value (Theme.orangeText for text on a tint, Theme.blueChip for a chip's fill).

#include "core/theme/app_theme.h"
#include "platform/ui/engine_singleton.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QVariant>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

class Theme;

// The colour of a "#hex or role" text at the theme's current colours: what `Theme.tone` gives
// QML, as `Theme.tone.of(colour)`. A value read from a property of the theme, so that a binding
// that asks it follows every change of the theme, as one that reads a role itself does.
class ThemeTone {
    Q_GADGET
    QML_VALUE_TYPE(themeTone)

public:
    ThemeTone() = default;
    explicit ThemeTone(const Theme* theme) : theme_(theme) {}

    // `colour` itself when it starts with "#" ("#FF4CAF50", "#4CAF50"), else the role of that
    // name ("primary", "healthGood"), else `fallback` (by default the surface's text colour).
    Q_INVOKABLE QColor of(const QString& colour) const;
    Q_INVOKABLE QColor of(const QString& colour, const QColor& fallback) const;

    bool operator==(const ThemeTone& other) const = default;

private:
    const Theme* theme_ = nullptr;
};

class Theme : public QObject {
    Q_OBJECT
    // Written out for QML's tools, which read properties from here; the values come from show().
    Q_PROPERTY(QColor primary MEMBER primary_ NOTIFY changed)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary_ NOTIFY changed)
    Q_PROPERTY(QColor primaryContainer MEMBER primaryContainer_ NOTIFY changed)
    Q_PROPERTY(QColor onPrimaryContainer MEMBER onPrimaryContainer_ NOTIFY changed)
    Q_PROPERTY(QColor secondary MEMBER secondary_ NOTIFY changed)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary_ NOTIFY changed)
    Q_PROPERTY(QColor secondaryContainer MEMBER secondaryContainer_ NOTIFY changed)
    Q_PROPERTY(QColor onSecondaryContainer MEMBER onSecondaryContainer_ NOTIFY changed)
    Q_PROPERTY(QColor tertiary MEMBER tertiary_ NOTIFY changed)
    Q_PROPERTY(QColor onTertiary MEMBER onTertiary_ NOTIFY changed)
    Q_PROPERTY(QColor tertiaryContainer MEMBER tertiaryContainer_ NOTIFY changed)
    Q_PROPERTY(QColor onTertiaryContainer MEMBER onTertiaryContainer_ NOTIFY changed)
    Q_PROPERTY(QColor error MEMBER error_ NOTIFY changed)
    Q_PROPERTY(QColor onError MEMBER onError_ NOTIFY changed)
    Q_PROPERTY(QColor errorContainer MEMBER errorContainer_ NOTIFY changed)
    Q_PROPERTY(QColor onErrorContainer MEMBER onErrorContainer_ NOTIFY changed)
    Q_PROPERTY(QColor surface MEMBER surface_ NOTIFY changed)
    Q_PROPERTY(QColor onSurface MEMBER onSurface_ NOTIFY changed)
    Q_PROPERTY(QColor surfaceVariant MEMBER surfaceVariant_ NOTIFY changed)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant_ NOTIFY changed)
    Q_PROPERTY(QColor outline MEMBER outline_ NOTIFY changed)
    Q_PROPERTY(QColor outlineVariant MEMBER outlineVariant_ NOTIFY changed)
    Q_PROPERTY(QColor inverseSurface MEMBER inverseSurface_ NOTIFY changed)
    Q_PROPERTY(QColor inverseOnSurface MEMBER inverseOnSurface_ NOTIFY changed)
    Q_PROPERTY(QColor inversePrimary MEMBER inversePrimary_ NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerLowest MEMBER surfaceContainerLowest_ NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerLow MEMBER surfaceContainerLow_ NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainer MEMBER surfaceContainer_ NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerHigh MEMBER surfaceContainerHigh_ NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerHighest MEMBER surfaceContainerHighest_ NOTIFY changed)
    Q_PROPERTY(QColor surfaceTint MEMBER surfaceTint_ NOTIFY changed)
    Q_PROPERTY(QColor shadow MEMBER shadow_ NOTIFY changed)
    Q_PROPERTY(QColor scrim MEMBER scrim_ NOTIFY changed)
    Q_PROPERTY(QColor warning MEMBER warning_ NOTIFY changed)
    Q_PROPERTY(QColor success MEMBER success_ NOTIFY changed)
    Q_PROPERTY(QColor healthGood MEMBER healthGood_ NOTIFY changed)
    Q_PROPERTY(QColor healthFair MEMBER healthFair_ NOTIFY changed)
    Q_PROPERTY(QColor healthPoor MEMBER healthPoor_ NOTIFY changed)
    Q_PROPERTY(QColor cardBorder MEMBER cardBorder_ NOTIFY changed)
    // The named palette colours (palette_colors.h).
    Q_PROPERTY(QColor white MEMBER white_ NOTIFY changed)
    Q_PROPERTY(QColor green500 MEMBER green500_ NOTIFY changed)
    Q_PROPERTY(QColor green700 MEMBER green700_ NOTIFY changed)
    Q_PROPERTY(QColor orange100 MEMBER orange100_ NOTIFY changed)
    Q_PROPERTY(QColor orange500 MEMBER orange500_ NOTIFY changed)
    Q_PROPERTY(QColor orange900 MEMBER orange900_ NOTIFY changed)
    Q_PROPERTY(QColor amber700 MEMBER amber700_ NOTIFY changed)
    Q_PROPERTY(QColor blue500 MEMBER blue500_ NOTIFY changed)
    Q_PROPERTY(QColor purple500 MEMBER purple500_ NOTIFY changed)
    Q_PROPERTY(QColor grey500 MEMBER grey500_ NOTIFY changed)
    Q_PROPERTY(QColor red500 MEMBER red500_ NOTIFY changed)
    Q_PROPERTY(QColor blueText MEMBER blueText_ NOTIFY changed)
    Q_PROPERTY(QColor greenText MEMBER greenText_ NOTIFY changed)
    Q_PROPERTY(QColor orangeText MEMBER orangeText_ NOTIFY changed)
    Q_PROPERTY(QColor amberText MEMBER amberText_ NOTIFY changed)
    Q_PROPERTY(QColor blueChip MEMBER blueChip_ NOTIFY changed)
    Q_PROPERTY(QColor greenChip MEMBER greenChip_ NOTIFY changed)
    Q_PROPERTY(QColor orangeChip MEMBER orangeChip_ NOTIFY changed)
    Q_PROPERTY(QColor amberChip MEMBER amberChip_ NOTIFY changed)
    Q_PROPERTY(QColor blueBadge MEMBER blueBadge_ NOTIFY changed)
    Q_PROPERTY(QColor orangeBadge MEMBER orangeBadge_ NOTIFY changed)
    Q_PROPERTY(QColor amberBadge MEMBER amberBadge_ NOTIFY changed)
    Q_PROPERTY(QColor greenPanel MEMBER greenPanel_ NOTIFY changed)
    Q_PROPERTY(QColor orangePanel MEMBER orangePanel_ NOTIFY changed)
    Q_PROPERTY(QColor greenPill MEMBER greenPill_ NOTIFY changed)
    Q_PROPERTY(double cardRadius MEMBER cardRadius_ NOTIFY changed)
    Q_PROPERTY(double cardBorderWidth MEMBER cardBorderWidth_ NOTIFY changed)
    Q_PROPERTY(double inputRadius MEMBER inputRadius_ NOTIFY changed)
    Q_PROPERTY(double buttonRadius MEMBER buttonRadius_ NOTIFY changed)
    Q_PROPERTY(bool dark MEMBER shownDark_ NOTIFY changed)
    Q_PROPERTY(kestrune::ThemeTone tone READ tone NOTIFY changed)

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

    ThemeTone tone() const { return ThemeTone(this); }

    // The value of a role or size by its QML name ("surface", "cardRadius", "dark").
    QVariant value(const QString& name) const { return property(name.toLatin1().constData()); }

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(const ThemeData& from, const ThemeData& to, double t);

#define KESTRUNE_THEME_ROLE(name) QColor name##_;
    KESTRUNE_MATERIAL_ROLES(KESTRUNE_THEME_ROLE)
#undef KESTRUNE_THEME_ROLE
    QColor warning_, success_, healthGood_, healthFair_, healthPoor_, cardBorder_;
#define KESTRUNE_THEME_PALETTE_ROLE(name, light, dark) QColor name##_;
    KESTRUNE_PALETTE_ROLES(KESTRUNE_THEME_PALETTE_ROLE)
#undef KESTRUNE_THEME_PALETTE_ROLE
    double cardRadius_ = 0, cardBorderWidth_ = 0, inputRadius_ = 0, buttonRadius_ = 0;
    bool shownDark_ = false;
    bool dark_ = false;
    bool following_ = false;
    QVariantAnimation blend_;
    // The answers of textOn by text and opaque background: every tile of a list asks the same few,
    // and an answer can take dozens of tone searches.
    mutable QHash<quint64, QRgb> readable_;
};

// QML's singleton Theme: the theme the application made. A wrapper, because Qt 6.4 would construct
// a default-constructible singleton type itself instead of asking its `create`.
struct ThemeSingleton {
    Q_GADGET
    QML_FOREIGN(kestrune::Theme)
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON

public:
    static Theme* create(QQmlEngine* engine, QJSEngine* js) { return ui::EngineSingleton<Theme>::create(engine, js); }
};

}  // namespace kestrune
