/*
 * Holds the colours and sizes that QML reads, all written by show() from two themes and a position
 * between them. setDark() picks the target, then either starts the animation, whose steps call
 * show(), or calls show() once with the same theme at both ends. ThemeTone resolves names through
 * the properties of Theme, and textOn() caches its answers.
 */
#include "core/theme/theme.h"

#include "platform/ui/contrast.h"

#include <QColor>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

#include <string>

namespace kestrune {

namespace {

QColor color(ui::Argb argb)
{
    return QColor::fromRgba(argb);
}

}  // namespace

Theme::Theme(QObject* parent) : QObject(parent)
{
    blend_.setStartValue(0.0);
    blend_.setEndValue(1.0);
    blend_.setDuration(blendMs);
    // dark_ already names the target while a blend runs, so the starting end is the opposite
    // theme.
    connect(&blend_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        show(dark_ ? AppTheme::light() : AppTheme::dark(), dark_ ? AppTheme::dark() : AppTheme::light(),
             value.toDouble());
    });
    const ThemeData light = AppTheme::light();
    show(light, light, 1.0);
}

void Theme::setDark(bool dark, bool animate)
{
    // A running blend lets even a request for the same theme through, so setDark(dark_, false) can
    // end it at the final colours.
    if (dark == dark_ && blend_.state() != QAbstractAnimation::Running)
        return;
    // Set before start(), because the animation's handler derives both ends from it.
    dark_ = dark;
    blend_.stop();
    if (animate) {
        blend_.start();
    } else {
        const ThemeData theme = dark ? AppTheme::dark() : AppTheme::light();
        show(theme, theme, 1.0);
    }
}

void Theme::followSystem()
{
    // Without an application object following_ stays false, so a later call can still install the
    // filter; once set, it prevents a second installation.
    if (!following_ && qApp) {
        following_ = true;
        qApp->installEventFilter(this);
    }
    setDark(systemPrefersDark(), false);
}

bool Theme::systemPrefersDark()
{
    // Lightness runs from 0 to 255, so 128 splits the range in half.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

bool Theme::eventFilter(QObject* watched, QEvent* event)
{
    // An application-wide filter sees the events of other objects too; this test keeps only the
    // application's own palette change.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        setDark(systemPrefersDark(), true);
    return QObject::eventFilter(watched, event);
}

QColor ThemeTone::of(const QString& colour) const
{
    // A tone without a theme falls back to an invalid QColor.
    return of(colour, theme_ ? theme_->value(QStringLiteral("onSurface")).value<QColor>() : QColor());
}

QColor ThemeTone::of(const QString& colour, const QColor& fallback) const
{
    // Malformed hex text gives the fallback and is never looked up as a role.
    if (colour.startsWith(u'#')) {
        const QColor hex = QColor::fromString(colour);
        return hex.isValid() ? hex : fallback;
    }
    if (theme_ && !colour.isEmpty()) {
        // Only colour roles: "dark" or "cardRadius" name no colour.
        const QVariant role = theme_->value(colour);
        if (role.metaType() == QMetaType::fromType<QColor>())
            return role.value<QColor>();
    }
    return fallback;
}

QColor Theme::textOn(const QColor& text, const QColor& background) const
{
    return textOn(text, background, surface_);
}

QColor Theme::textOn(const QColor& text, const QColor& background, const QColor& below) const
{
    const ui::Argb under = ui::composite(below.rgba(), 0xFF000000u);
    const ui::Argb opaque = ui::composite(background.rgba(), under);
    // Text fills the high 32 bits and background the low ones: 0xFF112233 on 0xFFFFFFFF gives
    // 0xFF112233FFFFFFFF. With the colours themselves as key, entries stay valid across theme
    // changes.
    const quint64 key = quint64(text.rgba()) << 32 | opaque;
    if (const auto found = readable_.constFind(key); found != readable_.cend())
        return QColor::fromRgba(*found);
    // A blend between the themes asks for new pairs at every step; those need not stay.
    if (readable_.size() >= 4096)
        readable_.clear();
    const ui::Argb readable = ui::readableOn(text.rgba(), opaque);
    readable_.insert(key, readable);
    return QColor::fromRgba(readable);
}

void Theme::show(const ThemeData& from, const ThemeData& to, double t)
{
#define KESTRUNE_THEME_ROLE(name) name##_ = color(lerpColor(from.colors.name, to.colors.name, t));
    KESTRUNE_MATERIAL_ROLES(KESTRUNE_THEME_ROLE)
#undef KESTRUNE_THEME_ROLE
    const AppColors colors = appColors(from).lerp(&appColors(to), t);
    warning_ = color(colors.warning);
    success_ = color(colors.success);
    healthGood_ = color(colors.healthGood);
    healthFair_ = color(colors.healthFair);
    healthPoor_ = color(colors.healthPoor);
#define KESTRUNE_THEME_PALETTE_ROLE(name, ...) name##_ = color(lerpColor(from.palette.name, to.palette.name, t));
    KESTRUNE_FIXED_COLORS(KESTRUNE_THEME_PALETTE_ROLE)
    KESTRUNE_THEMED_COLORS(KESTRUNE_THEME_PALETTE_ROLE)
#undef KESTRUNE_THEME_PALETTE_ROLE
    cardBorder_ = color(lerpColor(from.cardBorderColor, to.cardBorderColor, t));
    // Sizes and the dark flag are not blended: they take the target's values at the first step,
    // while the colours are still moving.
    cardRadius_ = to.cardRadius;
    cardBorderWidth_ = to.cardBorderWidth;
    inputRadius_ = to.inputRadius;
    buttonRadius_ = to.elevatedButtonRadius;
    shownDark_ = to.dark;
    // One signal for all: every role changes together.
    emit changed();
}

}  // namespace kestrune
