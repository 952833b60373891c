#include "kelvra_extractor.h"

#include <new>

#include <QFile>
#include <QString>
#include <QtDebug>

#include "desktop_log.h"
#include "word_joins.h"
#include "word_spacing.h"

namespace kelvra::desktop {

namespace {

QString qt_text(utf16_view text) {
  return QString::fromUtf16(text.data(), static_cast<int>(text.size()));
}

}  // namespace

kelvra_extractor::kelvra_extractor(QObject* parent) : ExtractorPlugin(parent) {}

QStringList kelvra_extractor::mimetypes() const {
  return {QStringLiteral("application/x-2ch-dat"),
          QStringLiteral("application/x-compressed-2ch-dat")};
}

void kelvra_extractor::extract(KFileMetaData::ExtractionResult* result) {
  using KFileMetaData::ExtractionResult;
  try {
    const desktop_log log = read_desktop_log(QFile::encodeName(result->inputUrl()).toStdString());
    // Another program's .dat has this type by its name too: a refusal is no error, and nothing
    // of the file is given.
    if (!log.refusal.empty()) return;
    result->addType(KFileMetaData::Type::Text);
    if ((result->inputFlags() & ExtractionResult::ExtractMetaData) && !log.title.empty()) {
      result->add(KFileMetaData::Property::Title, qt_text(log.title));
    }
    if ((result->inputFlags() & ExtractionResult::ExtractPlainText) && !log.text.empty()) {
      result->append(qt_text(with_word_spaces(log.text)));
      // The compounds in an append of their own, so that the spaced words keep their positions.
      const utf16_text joins = japanese_word_joins(log.text);
      if (!joins.empty()) result->append(qt_text(joins));
    }
  } catch (const std::bad_alloc&) {
    qWarning() << "kelvra: out of memory reading" << result->inputUrl();
  }
}

}  // namespace kelvra::desktop
