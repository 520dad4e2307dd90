#include "core/routing/app_shell_view_model.h"

#include <QVariantMap>

namespace kestrune {

namespace {

struct Destination {
    const char* label;
    char16_t icon;
    char16_t selectedIcon;
    const char* path;
};

// The icon font has no outlined "dashboard" or "settings": those show the same glyph, selected or
// not, and the selection shows in the indicator and the colours.
constexpr Destination tabs[] = {
    {"Dashboard", 0xe871, 0xe871, "/"},
    {"Milestones", 0xe16e, 0xe153, "/planning"},
    {"Settings", 0xe8b8, 0xe8b8, "/settings"},
};

}  // namespace

AppShellViewModel::AppShellViewModel(routing::Page* shellPage, routing::Router* router, int currentIndex)
    : shellPage_(shellPage), router_(router), currentIndex_(currentIndex)
{
    if (shellPage)
        connect(shellPage, &routing::Page::childChanged, this, &AppShellViewModel::childChanged);
}

routing::Page* AppShellViewModel::child() const
{
    return shellPage_ ? shellPage_->child() : nullptr;
}

void AppShellViewModel::setCurrentIndex(int index)
{
    if (index == currentIndex_)
        return;
    currentIndex_ = index;
    emit currentIndexChanged();
}

QVariantList AppShellViewModel::destinations() const
{
    QVariantList list;
    for (const auto& tab : tabs)
        list.append(QVariantMap{{QStringLiteral("label"), QString::fromLatin1(tab.label)},
                                {QStringLiteral("icon"), QString(QChar(tab.icon))},
                                {QStringLiteral("selectedIcon"), QString(QChar(tab.selectedIcon))}});
    return list;
}

void AppShellViewModel::onItemTapped(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(tabs)) || !router_)
        return;
    router_->go(QString::fromLatin1(tabs[index].path));
}

}  // namespace kestrune
