#pragma once
// Opening an address with the system's default handler (web pages in the browser, "mailto:" in the
// mail program), behind an interface that tests replace.

#include "platform/providers/providers.h"

#include <QUrl>

#include <memory>

namespace kestrune::ui {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Whether the address is one the system can hand to a program.
    virtual bool canOpen(const QUrl& url) const = 0;
    // Hands the address over; false when nothing took it.
    virtual bool open(const QUrl& url) = 0;
};

class DesktopUrlOpener final : public UrlOpener {
public:
    bool canOpen(const QUrl& url) const override;
    bool open(const QUrl& url) override;
};

extern const Provider<std::shared_ptr<UrlOpener>> urlOpenerProvider;

}  // namespace kestrune::ui
