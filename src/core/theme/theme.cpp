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

Theme::Theme(QObject* parent) : QQmlPropertyMap(this, parent)
{
    blend_.setStartValue(0.0);
    blend_.setEndValue(1.0);
    blend_.setDuration(blendMs);
    connect(&blend_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        show(dark_ ? AppTheme::light() : AppTheme::dark(), dark_ ? AppTheme::dark() : AppTheme::light(),
             value.toDouble());
    });
    const ThemeData light = AppTheme::light();
    show(light, light, 1.0);
}

void Theme::setDark(bool dark, bool animate)
{
    if (dark == dark_ && blend_.state() != QAbstractAnimation::Running)
        return;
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
    if (!following_ && qApp) {
        following_ = true;
        qApp->installEventFilter(this);
    }
    setDark(systemPrefersDark(), false);
}

bool Theme::systemPrefersDark()
{
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

bool Theme::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        setDark(systemPrefersDark(), true);
    return QQmlPropertyMap::eventFilter(watched, event);
}

QColor Theme::textOn(const QColor& text, const QColor& background) const
{
    return textOn(text, background, value(QStringLiteral("surface")).value<QColor>());
}

QColor Theme::textOn(const QColor& text, const QColor& background, const QColor& below) const
{
    const ui::Argb under = ui::composite(below.rgba(), 0xFF000000u);
    const ui::Argb opaque = ui::composite(background.rgba(), under);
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
    for (const std::string_view name : ui::materialRoleNames)
        insert(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())),
               color(lerpColor(*from.colors.role(name), *to.colors.role(name), t)));
    const AppColors colors = appColors(from).lerp(&appColors(to), t);
    insert(QStringLiteral("warning"), color(colors.warning));
    insert(QStringLiteral("success"), color(colors.success));
    insert(QStringLiteral("healthGood"), color(colors.healthGood));
    insert(QStringLiteral("healthFair"), color(colors.healthFair));
    insert(QStringLiteral("healthPoor"), color(colors.healthPoor));
    insert(QStringLiteral("cardBorder"), color(lerpColor(from.cardBorderColor, to.cardBorderColor, t)));
    insert(QStringLiteral("cardRadius"), to.cardRadius);
    insert(QStringLiteral("cardBorderWidth"), to.cardBorderWidth);
    insert(QStringLiteral("inputRadius"), to.inputRadius);
    insert(QStringLiteral("buttonRadius"), to.elevatedButtonRadius);
    insert(QStringLiteral("dark"), to.dark);
}

}  // namespace kestrune
