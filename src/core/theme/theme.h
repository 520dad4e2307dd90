#pragma once
// The theme as QML sees it (the singleton Theme): every colour role of the current
// theme by its name (Theme.primary, Theme.onSurfaceVariant, ...), the AppColors (Theme.healthGood,
// ...), the named palette colours, the card border colour and the shape sizes, and `dark`. It
// follows the system's light or dark appearance and blends between the two themes over 200 ms
// when that changes.
//
// The named colours are named by their use (palette_colors.h): Theme.caution for what is at risk,
// Theme.positiveText for text on a positive tint, Theme.workstreamFrontend for a workstream.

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
    // The named colours of their uses (palette_colors.h).
    Q_PROPERTY(QColor positive MEMBER positive_ NOTIFY changed)
    Q_PROPERTY(QColor positiveInk MEMBER positiveInk_ NOTIFY changed)
    Q_PROPERTY(QColor caution MEMBER caution_ NOTIFY changed)
    Q_PROPERTY(QColor mildCaution MEMBER mildCaution_ NOTIFY changed)
    Q_PROPERTY(QColor failure MEMBER failure_ NOTIFY changed)
    Q_PROPERTY(QColor info MEMBER info_ NOTIFY changed)
    Q_PROPERTY(QColor onAlert MEMBER onAlert_ NOTIFY changed)
    Q_PROPERTY(QColor cautionContainer MEMBER cautionContainer_ NOTIFY changed)
    Q_PROPERTY(QColor onCautionContainer MEMBER onCautionContainer_ NOTIFY changed)
    Q_PROPERTY(QColor demo MEMBER demo_ NOTIFY changed)
    Q_PROPERTY(QColor onDemo MEMBER onDemo_ NOTIFY changed)
    Q_PROPERTY(QColor contributorFirst MEMBER contributorFirst_ NOTIFY changed)
    Q_PROPERTY(QColor contributorSecond MEMBER contributorSecond_ NOTIFY changed)
    Q_PROPERTY(QColor contributorThird MEMBER contributorThird_ NOTIFY changed)
    Q_PROPERTY(QColor contributorFourth MEMBER contributorFourth_ NOTIFY changed)
    Q_PROPERTY(QColor contributorFifth MEMBER contributorFifth_ NOTIFY changed)
    Q_PROPERTY(QColor contributorOthers MEMBER contributorOthers_ NOTIFY changed)
    Q_PROPERTY(QColor workstreamFrontend MEMBER workstreamFrontend_ NOTIFY changed)
    Q_PROPERTY(QColor workstreamBackend MEMBER workstreamBackend_ NOTIFY changed)
    Q_PROPERTY(QColor workstreamPlatform MEMBER workstreamPlatform_ NOTIFY changed)
    Q_PROPERTY(QColor workstreamShared MEMBER workstreamShared_ NOTIFY changed)
    Q_PROPERTY(QColor roleBuilder MEMBER roleBuilder_ NOTIFY changed)
    Q_PROPERTY(QColor roleHybrid MEMBER roleHybrid_ NOTIFY changed)
    Q_PROPERTY(QColor roleReviewer MEMBER roleReviewer_ NOTIFY changed)
    Q_PROPERTY(QColor roleObserver MEMBER roleObserver_ NOTIFY changed)
    Q_PROPERTY(QColor roleInactive MEMBER roleInactive_ NOTIFY changed)
    Q_PROPERTY(QColor codeShareHigh MEMBER codeShareHigh_ NOTIFY changed)
    Q_PROPERTY(QColor codeShareMedium MEMBER codeShareMedium_ NOTIFY changed)
    Q_PROPERTY(QColor codeShareLow MEMBER codeShareLow_ NOTIFY changed)
    Q_PROPERTY(QColor codeShareNone MEMBER codeShareNone_ NOTIFY changed)
    Q_PROPERTY(QColor blocker MEMBER blocker_ NOTIFY changed)
    Q_PROPERTY(QColor featureDone MEMBER featureDone_ NOTIFY changed)
    Q_PROPERTY(QColor featureInProgress MEMBER featureInProgress_ NOTIFY changed)
    Q_PROPERTY(QColor featurePlanned MEMBER featurePlanned_ NOTIFY changed)
    Q_PROPERTY(QColor featureOther MEMBER featureOther_ NOTIFY changed)
    Q_PROPERTY(QColor pushUpdate MEMBER pushUpdate_ NOTIFY changed)
    Q_PROPERTY(QColor pushCreate MEMBER pushCreate_ NOTIFY changed)
    Q_PROPERTY(QColor positiveText MEMBER positiveText_ NOTIFY changed)
    Q_PROPERTY(QColor cautionText MEMBER cautionText_ NOTIFY changed)
    Q_PROPERTY(QColor mildCautionText MEMBER mildCautionText_ NOTIFY changed)
    Q_PROPERTY(QColor infoText MEMBER infoText_ NOTIFY changed)
    Q_PROPERTY(QColor neutralText MEMBER neutralText_ NOTIFY changed)
    Q_PROPERTY(QColor positiveChip MEMBER positiveChip_ NOTIFY changed)
    Q_PROPERTY(QColor cautionChip MEMBER cautionChip_ NOTIFY changed)
    Q_PROPERTY(QColor mildCautionChip MEMBER mildCautionChip_ NOTIFY changed)
    Q_PROPERTY(QColor infoChip MEMBER infoChip_ NOTIFY changed)
    Q_PROPERTY(QColor cautionBadge MEMBER cautionBadge_ NOTIFY changed)
    Q_PROPERTY(QColor mildCautionBadge MEMBER mildCautionBadge_ NOTIFY changed)
    Q_PROPERTY(QColor infoBadge MEMBER infoBadge_ NOTIFY changed)
    Q_PROPERTY(QColor positivePanel MEMBER positivePanel_ NOTIFY changed)
    Q_PROPERTY(QColor cautionPanel MEMBER cautionPanel_ NOTIFY changed)
    Q_PROPERTY(QColor positivePill MEMBER positivePill_ NOTIFY changed)
    Q_PROPERTY(QColor cautionPill MEMBER cautionPill_ NOTIFY changed)
    Q_PROPERTY(QColor neutralPill MEMBER neutralPill_ NOTIFY changed)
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
#define KESTRUNE_THEME_PALETTE_ROLE(name, ...) QColor name##_;
    KESTRUNE_FIXED_COLORS(KESTRUNE_THEME_PALETTE_ROLE)
    KESTRUNE_THEMED_COLORS(KESTRUNE_THEME_PALETTE_ROLE)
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
