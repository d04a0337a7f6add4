#pragma once

#include <QLabel>
#include <string>

struct TServices;

// A label or picture that opens its URL in the user's browser when clicked,
// in blue and underlined, with the pointing-hand cursor; its window may hand
// it other services to open it.
class UrlLink : public QLabel {
    Q_OBJECT
public:
    explicit UrlLink(QWidget* parent = nullptr);

    void SetUrl(const std::string& url) { FUrl = url; }
    void SetServices(const TServices& services) { FServices = &services; }
    const std::string& Url() const { return FUrl; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::string FUrl;
    const TServices* FServices;
};
