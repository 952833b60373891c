#pragma once
// KFileMetaData's extractor of thread logs, the plugin through which Baloo indexes them: the
// thread's title as the title property, the posts' plain text as the text, with spaces between
// the words of Japanese sentences so that Baloo finds a word inside one, and their compounds
// (joins of adjacent words) so that a typed compound finds its log. A file that is no thread
// log (another program's .dat among them) gives nothing.
#include <KFileMetaData/ExtractorPlugin>

namespace kelvra::desktop {

class kelvra_extractor : public KFileMetaData::ExtractorPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org.kde.kf5.kfilemetadata.ExtractorPlugin" FILE "kelvra_extractor.json")
  Q_INTERFACES(KFileMetaData::ExtractorPlugin)

 public:
  explicit kelvra_extractor(QObject* parent = nullptr);

  QStringList mimetypes() const override;
  void extract(KFileMetaData::ExtractionResult* result) override;
};

}  // namespace kelvra::desktop
