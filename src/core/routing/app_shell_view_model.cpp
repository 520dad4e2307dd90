#include "core/routing/app_shell_view_model.h"

namespace kestrune {

namespace {

struct Destination {
    const char* label;
    // Names of glyphs in the QML singleton Icons.
    const char* icon;
    const char* selectedIcon;
    const char* path;
};

// The icon font has no outlined "dashboard" or "settings": those show the same glyph, selected or
// not, and the selection shows in the indicator and the colours.
constexpr Destination tabs[] = {
    {"Dashboard", "dashboard", "dashboard", "/"},
    {"Milestones", "outlinedFlag", "flag", "/planning"},
    {"Settings", "settings", "settings", "/settings"},
};

}  // namespace

AppShellViewModel::AppShellViewModel(routing::Page* shellPage, routing::Router* router, int currentIndex)
    : shellPage_(shellPage),
      router_(router),
      currentIndex_(currentIndex),
      destinations_(new NavigationDestinationListModel(
          [] {
              QList<NavigationDestination> list;
              for (const auto& tab : tabs)
                  list.append({QString::fromLatin1(tab.label), QString::fromLatin1(tab.icon),
                               QString::fromLatin1(tab.selectedIcon)});
              return list;
          }(),
          this))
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

void AppShellViewModel::onItemTapped(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(tabs)) || !router_)
        return;
    router_->go(QString::fromLatin1(tabs[index].path));
}

}  // namespace kestrune
