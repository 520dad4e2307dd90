#pragma once
// The system clipboard's plain text, behind an interface that tests replace.

#include "platform/providers/providers.h"

#include <QString>

#include <memory>

namespace kestrune::ui {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // The clipboard's plain text; empty when it holds none.
    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;
};

class SystemClipboard final : public Clipboard {
public:
    QString text() const override;
    void setText(const QString& text) override;
};

extern const Provider<std::shared_ptr<Clipboard>> clipboardProvider;

}  // namespace kestrune::ui
