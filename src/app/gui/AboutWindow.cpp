#include "app/gui/AboutWindow.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "about/Licences.h"
#include "about/Version.h"
#include "app/gui/AppIcon.h"
#include "app/gui/Dialogs.h"
#include "app/gui/QtText.h"
#include "app/gui/UiTexts.h"

namespace korvel::app {

AboutWindow::AboutWindow(const QString& siteRoot, Dialogs& dialogs, QWidget* owner)
    : QDialog(owner) {
    setObjectName(QStringLiteral("关于Korvel"));
    setWindowTitle(QString::fromUtf8(ui::kAboutCaption));
    setFixedSize(312, 130);
    setModal(false);

    auto* lines = new QTextEdit(this);
    lines->setObjectName(QStringLiteral("编辑框1"));
    lines->setPlainText(forDisplay(QString::fromUtf8(ui::kAboutLines)));
    lines->setReadOnly(true);
    lines->setFrameShape(QFrame::NoFrame);
    lines->setLineWrapMode(QTextEdit::NoWrap);
    lines->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lines->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lines->viewport()->setAutoFillBackground(false);  // reads as text on the window
    // The box is three 13-pixel lines high; the font's own line spacing (15
    // pixels for 12-pixel text) would cut the last line off.
    lines->document()->setDocumentMargin(0);
    QTextBlockFormat lineHeight;
    lineHeight.setLineHeight(13, QTextBlockFormat::FixedHeight);
    QTextCursor all(lines->document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(lineHeight);
    lines->setGeometry(40, 19, 207, 41);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("图片框1"));
    picture->setPixmap(appIcon().pixmap(48));
    picture->setAlignment(Qt::AlignCenter);
    picture->setGeometry(207, 6, 60, 60);

    auto* link = new QLabel(this);
    link->setObjectName(QStringLiteral("超级链接框2"));
    const QString caption = QString::fromUtf8(ui::kAboutLinkHead) + siteRoot + QStringLiteral(")");
    link->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                      .arg(siteRoot.toHtmlEscaped(), caption.toHtmlEscaped()));
    link->setTextFormat(Qt::RichText);
    link->setAlignment(Qt::AlignCenter);
    link->setGeometry(0, 67, 288, 20);
    connect(link, &QLabel::linkActivated, this,
            [&dialogs](const QString& url) { dialogs.openUrl(url); });

    // Below the site's link, inside the window's fixed size: the version, and the
    // link to the licences beside it.
    auto* version = new QLabel(QStringLiteral("Korvel " KORVEL_VERSION), this);
    version->setObjectName(QStringLiteral("版本"));
    version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    version->setGeometry(0, 87, 140, 20);
    auto* licences = new QLabel(this);
    licences->setObjectName(QStringLiteral("许可证"));
    licences->setText(QStringLiteral("<a href=\"licences\">%1</a>")
                          .arg(QString::fromUtf8(ui::kLicenceLink).toHtmlEscaped()));
    licences->setTextFormat(Qt::RichText);
    licences->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    licences->setGeometry(148, 87, 140, 20);
    connect(licences, &QLabel::linkActivated, this, [this] { showLicences(); });
}

QDialog* AboutWindow::showLicences() {
    if (!licences_) {
        licences_ = new QDialog(this);
        licences_->setObjectName(QStringLiteral("许可证窗口"));
        licences_->setAttribute(Qt::WA_DeleteOnClose);
        licences_->setWindowTitle(QString::fromUtf8(ui::kLicenceCaption));
        licences_->setModal(false);
        auto* text = new QPlainTextEdit(licences_);
        text->setObjectName(QStringLiteral("许可证文本"));
        text->setReadOnly(true);
        // The notices are laid out for a fixed-width font.
        text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        text->setLineWrapMode(QPlainTextEdit::NoWrap);
        text->setPlainText(QString::fromStdString(about::licenceWindowText()));
        auto* layout = new QVBoxLayout(licences_);
        layout->addWidget(text);
        licences_->resize(680, 480);
    }
    licences_->show();
    licences_->raise();
    licences_->activateWindow();
    return licences_;
}

}  // namespace korvel::app
