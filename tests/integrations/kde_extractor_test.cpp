// The KDE plugin as Baloo's extractor process runs it: every file of examples/ and files of other
// kinds typed as Baloo types them (MimeUtils::strictMimeType), handed to the extractors that
// KFileMetaData's ExtractorCollection picks for that type, the results read back.
// QT_PLUGIN_PATH names the folder the plugin is found in, XDG_DATA_HOME a MIME database that
// holds the thread-log types: the build tree's, or an installed package's.
#include <gtest/gtest.h>

#include <KFileMetaData/ExtractorCollection>
#include <KFileMetaData/MimeUtils>
#include <KFileMetaData/SimpleExtractionResult>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>

#include <map>
#include <string>

#include <zlib.h>

namespace {

struct extracted {
  std::string mime;
  bool ours = false;  // the thread-log plugin was among the extractors
  bool has_title = false;
  std::string title;
  std::string text;
};

std::string utf8(const QString& text) { return text.toUtf8().toStdString(); }

// The file at path typed as Baloo types it and, with run_extractors, handed to the extractors of
// that type. Without, only the type and whether ours is among them are found (the stock
// extractors of video leak in libav, which the sanitizers would report).
extracted extract(const QString& path, bool run_extractors = true) {
  static KFileMetaData::ExtractorCollection collection;
  const QMimeDatabase db;
  extracted out;
  const QString mime = KFileMetaData::MimeUtils::strictMimeType(path, db).name();
  out.mime = utf8(mime);
  KFileMetaData::SimpleExtractionResult result(path, mime);
  for (KFileMetaData::Extractor* extractor : collection.fetchExtractors(mime)) {
    out.ours = out.ours || extractor->mimetypes().contains(QStringLiteral("application/x-2ch-dat"));
    if (run_extractors) extractor->extract(&result);
  }
  // Frameworks 6 gives the properties as a multi-map only; 5 is asked for that form.
#if KELVRA_KF_VERSION >= 6
  const auto properties = result.properties();
#else
  const auto properties = result.properties(KFileMetaData::PropertiesMapType::MultiMap);
#endif
  const auto title = properties.constFind(KFileMetaData::Property::Title);
  out.has_title = title != properties.cend();
  if (out.has_title) out.title = utf8(title.value().toString());
  out.text = utf8(result.text());
  return out;
}

struct expected_log {
  const char* title;
  const char* words;  // a phrase of the text, the words of a Japanese sentence spaced
};

const std::map<std::string, expected_log> logs = {
    {"shift_jis_thread.dat", {"文字コードについて語るスレ", "符号 化 方式"}},
    {"crlf_thread.dat", {"改行コードの実験スレ", "Windows で 保存 すると"}},
    {"euc_jp_thread.dat", {"過去ログ倉庫の整理スレ", "文字 化け に 気 を つけ て"}},
    {"cp932_extensions_thread.dat", {"機種依存文字を語るスレ", "機種 依存 文字 の 一覧"}},
    {"UPPER_CASE_EXTENSION.DAT", {"七夕の願い事スレ", "織姫 と 彦星"}},
    {"kako/1173938400.dat", {"落語好きが集まるスレ", "落語 の 話 を"}},
    // したらば's layout: the title in the sixth field of the first line.
    {"shitaraba_thread.dat", {"したらば陽炎スレ", "陽炎 が"}},
    // A past log kept compressed, of two gzip members: read as the log inside.
    {"kako/1175000400.dat.gz", {"花火大会の思い出スレ", "花火 大会 の 話"}},
};

class kde_extractor : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "kde_extractor_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
  }
};

TEST_F(kde_extractor,
       gives_every_log_of_the_examples_its_title_and_spaced_text_and_refused_files_nothing) {
  const QString examples = QStringLiteral(KELVRA_EXAMPLES_DIR);
  int seen = 0;
  QDirIterator files(examples, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    const std::string name = utf8(QDir(examples).relativeFilePath(path));
    if (name == "make_examples") continue;  // the generator, a script
    ++seen;
    const extracted got = extract(path);
    const bool compressed = name.ends_with(".gz");
    EXPECT_EQ(got.mime, compressed ? "application/x-compressed-2ch-dat" : "application/x-2ch-dat")
        << name;
    EXPECT_TRUE(got.ours) << name;
    const auto log = logs.find(name);
    if (log == logs.end()) {
      // A refused file: no title, no text, from our plugin or any other.
      EXPECT_FALSE(got.has_title) << name << ": " << got.title;
      EXPECT_EQ(got.text, "") << name;
      continue;
    }
    EXPECT_EQ(got.title, log->second.title) << name;
    EXPECT_NE(got.text.find(log->second.words), std::string::npos) << name << ": " << got.text;
    // The text is the posts', not the log's own: no markup, no field separators.
    EXPECT_EQ(got.text.find("<>"), std::string::npos) << name;
    EXPECT_EQ(got.text.find("<br>"), std::string::npos) << name;
  }
  EXPECT_EQ(seen, 12);
}

TEST_F(kde_extractor, other_programs_dat_files_keep_the_types_their_content_gives) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto write = [&](const char* name, const QByteArray& bytes) {
    QFile file(dir.filePath(QString::fromUtf8(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  };
  const QByteArray zeros(64, '\0');
  const struct {
    const char* name;
    QByteArray bytes;
    const char* mime;
  } others[] = {
      {"image.dat", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + zeros, "image/png"},
      {"photo.dat", QByteArray("\xff\xd8\xff\xe0\0\x10JFIF\0", 11) + zeros, "image/jpeg"},
      {"manual.dat", "%PDF-1.4\n1 0 obj<</Type/Catalog>>endobj\n", "application/pdf"},
      {"AVSEQ01.DAT", QByteArray("\0\0\x01\xba\x44\0\x04\0\x04\x01", 10) + zeros, "video/mpeg"},
      {"MUSIC01.DAT", QByteArray("RIFF\x24\0\0\0CDXAfmt ", 16) + zeros, "application/x-riff"},
      {"places.dat", QByteArray("SQLite format 3\0", 16) + zeros, "application/vnd.sqlite3"},
      {"archive.dat", QByteArray("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10) + zeros, "application/gzip"},
      {"NTUSER.DAT", QByteArray("regf\x01\0\0\0", 8) + zeros, "application/octet-stream"},
      // Another program's text: the stock plain-text extractor reads it, as without our types.
      {"settings.dat", "volume=3\nthe mirage level\n", "text/plain"},
  };
  for (const auto& other : others) {
    const extracted got = extract(write(other.name, other.bytes), false);
    EXPECT_EQ(got.mime, other.mime) << other.name;
    EXPECT_FALSE(got.ours) << other.name;
  }
  EXPECT_NE(extract(dir.filePath(QStringLiteral("settings.dat"))).text.find("mirage"),
            std::string::npos);

  const extracted notes = extract(write("notes.txt", "Meeting notes<>agenda\nthe mirage talk\n"));
  EXPECT_EQ(notes.mime, "text/plain");
  EXPECT_FALSE(notes.ours);
  EXPECT_NE(notes.text.find("mirage"), std::string::npos);

  EXPECT_EQ(
      extract(write("hello.c", "#include <stdio.h>\nint main(void) { puts(\"<>\"); }\n")).mime,
      "text/x-csrc");

  QFile log(QStringLiteral(KELVRA_EXAMPLES_DIR "/shift_jis_thread.dat"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  // A log is typed by its content, whatever its name.
  const extracted without_extension = extract(write("thread_without_extension", log.readAll()));
  EXPECT_EQ(without_extension.mime, "application/x-2ch-dat");
  EXPECT_EQ(without_extension.title, "文字コードについて語るスレ");

  // A gzip-compressed past log has a type of its own, which the plugin reads as the log inside;
  // damaged gzip data gives nothing.
  QFile euc(QStringLiteral(KELVRA_EXAMPLES_DIR "/euc_jp_thread.dat"));
  ASSERT_TRUE(euc.open(QIODevice::ReadOnly));
  const QString compressed_path = dir.filePath(QStringLiteral("1175386530.dat.gz"));
  const QByteArray euc_bytes = euc.readAll();
  gzFile gz = gzopen(QFile::encodeName(compressed_path).constData(), "wb");
  ASSERT_NE(gz, nullptr);
  EXPECT_EQ(gzwrite(gz, euc_bytes.constData(), static_cast<unsigned>(euc_bytes.size())),
            euc_bytes.size());
  gzclose(gz);
  const extracted compressed = extract(compressed_path);
  EXPECT_EQ(compressed.mime, "application/x-compressed-2ch-dat");
  EXPECT_TRUE(compressed.ours);
  EXPECT_EQ(compressed.title, "過去ログ倉庫の整理スレ");
  EXPECT_NE(compressed.text.find("文字 化け に 気 を つけ て"), std::string::npos)
      << compressed.text;

  const QByteArray gzip_header("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
  const extracted damaged = extract(write("damaged.dat.gz", gzip_header + QByteArray(16, '\0')));
  EXPECT_EQ(damaged.mime, "application/x-compressed-2ch-dat");
  EXPECT_FALSE(damaged.has_title);
  EXPECT_EQ(damaged.text, "");
}

}  // namespace
