/*
 * Checks the creation and extraction of archives: encryption, entry names, damaged data, warnings,
 * folder rules, gzip files and stream access. The tests typically write small files into a scratch
 * folder, build an archive through ZYMZip or the lower-level TZipFile, then read it back, look at
 * its bytes or hand it to external tools where these are installed. Problems reach the caller
 * either as a false result with a text in Warnings() or as an exception, and the tests fix which
 * of the two applies. TMPDIR and the decompression hook are process-wide, so the tests that change
 * them also restore them.
 */
#include <zlib.h>

#include "zip_fixture.h"

using zip::TZipCompression;
using zip::TZipFile;
using zip::TZipMode;

namespace {

// Little-endian read: the bytes 50 4B give 0x4B50. Going through unsigned char keeps bytes above
// 7F from being sign-extended into the upper half.
uint16_t U16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8));
}
// The low half comes first, so 50 4B 03 04 gives 0x04034B50. The high half is widened before the
// shift, which would otherwise take place in a signed int.
uint32_t U32(const std::string& s, size_t at) { return U16(s, at) | (static_cast<uint32_t>(U16(s, at + 2)) << 16); }

const std::string kAccented = "r\xC3\xA9sum\xC3\xA9.txt";  // "résumé.txt" in UTF-8

}  // namespace

class ZipArchive : public ZipFixture {
 protected:
  // Two files, one with an accented name and enough text to deflate.
  void MakeSources() {
    std::string big;
    for (int i = 0; i < 5000; ++i) big += "ligne " + std::to_string(i) + " de la déclaration\n";
    Write("src/" + kAccented, big);
    // The length is given explicitly because the content starts with a NUL byte, which would end
    // an ordinary C string at once.
    Write("src/b.bin", std::string("\x00\x01\xFF binaire", 10));
  }
  String Archive(const String& password) {
    MakeSources();
    String zipName = UPath("a.zip");
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns one.
    EXPECT_TRUE(ZYMZip::ArchiverFichiers(zipName, {UPath("src/*.*")}, password, u"Commentaire é", false));
    return zipName;
  }
};

TEST_F(ZipArchive, PasswordRoundTripGivesIdenticalFilesAndWrongPasswordIsRefused) {
  String zipName = Archive(u"sécret");
  ASSERT_TRUE(ZYMZip::ExtraireArchive(zipName, UPath("out"), u"sécret", true));
  EXPECT_EQ(ReadAll(Path("out/" + kAccented)), ReadAll(Path("src/" + kAccented)));
  EXPECT_EQ(ReadAll(Path("out/b.bin")), ReadAll(Path("src/b.bin")));
  EXPECT_TRUE(Warnings().empty());

  // Many wrong passwords: the check byte alone lets one in 256 through, the CRC none.
  for (int i = 0; i < 600; ++i) {
    Warnings().clear();
    // Of 600 attempts about two can be expected to pass the one-byte check and get as far as the
    // CRC, so both ways of refusing must end in the same single warning.
    String wrong = u"faux" + rtl::IntToStr(i);
    ASSERT_FALSE(ZYMZip::ExtraireArchive(zipName, UPath("bad"), wrong, true)) << i;
    ASSERT_EQ(Warnings(), std::vector<String>{u"Mot de passe de l'archive incorrect !"});
  }
  // Data decrypted with a matching check byte but the wrong keys must not stay behind as a file.
  EXPECT_FALSE(Exists(Path("bad/" + kAccented)));
}

TEST_F(ZipArchive, WrongPasswordRaisesInvalidPasswordAtTheHeaderCheck) {
  String zipName = Archive(u"abc");
  // Opening does not test the password; that happens when an entry is read.
  TEncryptedZipFile z(u"abd");
  z.Open(zipName, TZipMode::zmRead);
  int rejected = 0;
  for (int i = 0; i < z.FileCount(); ++i) {
    try {
      (void)z.Read(i);
    } catch (const EZipInvalidPassword& e) {
      EXPECT_EQ(e.Message(), u"invalid password");
      ++rejected;
    } catch (const zip::EZipException&) {
      ++rejected;  // the rare check byte that matches: the CRC catches it
    }
  }
  EXPECT_EQ(rejected, z.FileCount());
  // Without a password the archive still opens, and reading an encrypted entry raises its own
  // exception type.
  TEncryptedZipFile none(u"");
  none.Open(zipName, TZipMode::zmRead);
  EXPECT_THROW((void)none.Read(0), EZipNoPassword);
}

// The form the reading side expects: no data descriptor, check byte = CRC high
// byte, sizes with the 12-byte header, ANSI names without the UTF-8 flag.
TEST_F(ZipArchive, EncryptedEntriesHaveTheExpectedLayout) {
  String zipName = Archive(u"pw");
  std::string bytes = ReadAll(rtl::ToUtf8(zipName));
  // A reader without a password is enough here, as encryption covers the entry data and not the
  // headers.
  TZipFile plain;
  plain.Open(zipName, TZipMode::zmRead);
  ASSERT_EQ(plain.FileCount(), 2);
  bool sawAccent = false;
  for (int i = 0; i < plain.FileCount(); ++i) {
    const zip::TZipHeader& h = plain.FileInfo(i);
    // Bit 0 marks encryption, bit 3 sizes that follow the data, and bit 11 UTF-8 names. Method 8
    // is deflate.
    EXPECT_EQ(h.Flag & 0x0001, 1);
    EXPECT_EQ(h.Flag & 0x0008, 0);
    EXPECT_EQ(h.Flag & 0x0800, 0);
    EXPECT_EQ(h.CompressionMethod, 8);
    // The local header must repeat what the directory says: flags at offset 6, CRC at 14 and
    // compressed size at 18.
    size_t at = h.LocalHeaderOffset;
    ASSERT_EQ(U32(bytes, at), 0x04034b50u);
    EXPECT_EQ(U16(bytes, at + 6), h.Flag);
    EXPECT_EQ(U32(bytes, at + 14), h.CRC32);
    EXPECT_EQ(U32(bytes, at + 18), h.CompressedSize);
    // The data follow 30 fixed bytes, the name and the extra field, whose lengths stand at offsets
    // 26 and 28.
    size_t data = at + 30 + U16(bytes, at + 26) + U16(bytes, at + 28);
    TCryptor c;
    c.InitKeys(u"pw");
    uint8_t head[12];
    // Each decrypted byte changes the keys used for the next one, so the 12 bytes have to be run
    // through in order from the first.
    for (int k = 0; k < 12; ++k) {
      head[k] = static_cast<uint8_t>(bytes[data + k]);
      c.DecryptByte(head[k]);
    }
    // A CRC of A1B2C3D4 would make this byte A1. Comparing the two rejects nearly all wrong
    // passwords before anything is inflated.
    EXPECT_EQ(head[11], static_cast<uint8_t>(h.CRC32 >> 24));
    // FileName holds the bytes as stored, here the single byte E9 for é.
    if (h.FileName == "r\xE9sum\xE9.txt") sawAccent = true;
  }
  EXPECT_TRUE(sawAccent) << "entry names are Windows-1252";
  TEncryptedZipFile z(u"pw");
  z.Open(zipName, TZipMode::zmRead);
  EXPECT_EQ(z.ObtenirCommentaire(), u"Commentaire é");
  // The lookup takes a Unicode name and must still find the entry stored in Windows-1252.
  EXPECT_NE(z.IndexOf(rtl::FromUtf8(kAccented)), -1);
}

TEST_F(ZipArchive, OtherToolsReadOurArchives) {
  if (!Have("unzip") || !Have("python3")) GTEST_SKIP() << "unzip or python3 missing";
  String crypted = Archive(u"pw");
  String plain = UPath("plain.zip");
  ASSERT_TRUE(ZYMZip::ArchiverFichiers(plain, {UPath("src/b.bin")}, u"", u"", false));
  // With -t, unzip checks the entries without writing files, and its exit code is 0 when all is
  // well.
  EXPECT_EQ(Run("unzip -tq '" + rtl::ToUtf8(plain) + "' >/dev/null"), 0);
  EXPECT_EQ(Run("unzip -tq -P pw '" + rtl::ToUtf8(crypted) + "' >/dev/null"), 0);
  EXPECT_NE(Run("unzip -tq -P nope '" + rtl::ToUtf8(crypted) + "' >/dev/null 2>&1"), 0);
  // Picks the entry by its ending, so the accented name plays no part, and writes the decrypted
  // bytes to a file for comparison.
  std::string py = "python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
                   "n=[i for i in z.namelist() if i.endswith('.bin')][0]; "
                   "sys.stdout.buffer.write(z.read(n, pwd=b'pw'))\" '" +
                   rtl::ToUtf8(crypted) + "' > '" + Path("py.bin") + "'";
  ASSERT_EQ(Run(py), 0);
  EXPECT_EQ(ReadAll(Path("py.bin")), ReadAll(Path("src/b.bin")));
}

// Archives from a writer that puts the sizes after the data and checks the
// password against the time, as Info-ZIP does.
TEST_F(ZipArchive, ReadsArchivesWrittenByInfoZip) {
  if (!Have("zip")) GTEST_SKIP() << "zip missing";
  MakeSources();
  // Runs inside src so that the stored name is b.bin without a folder. The second archive has no
  // password.
  ASSERT_EQ(Run("cd '" + Path("src") + "' && zip -q -P pw ../iz.zip b.bin && zip -q ../izplain.zip b.bin"), 0);
  ASSERT_TRUE(ZYMZip::ExtraireArchive(UPath("iz.zip"), UPath("o1"), u"pw", true));
  EXPECT_EQ(ReadAll(Path("o1/b.bin")), ReadAll(Path("src/b.bin")));
  ASSERT_TRUE(ZYMZip::ExtraireArchive(UPath("izplain.zip"), UPath("o2"), u"", false));
  EXPECT_EQ(ReadAll(Path("o2/b.bin")), ReadAll(Path("src/b.bin")));
  // The password differs only in the case of one letter and must be refused.
  EXPECT_FALSE(ZYMZip::ExtraireArchive(UPath("iz.zip"), UPath("o3"), u"pW", true));
}

TEST_F(ZipArchive, DamagedEntryFailsItsCrcInsteadOfGivingGarbage) {
  String plain = UPath("p.zip");
  Write("s.txt", std::string(3000, 'x'));
  {
    TZipFile z;
    z.Open(plain, TZipMode::zmWrite);
    // Stored without compression, so a changed byte alters the content but breaks no deflate
    // stream: the CRC is what has to notice it.
    z.Add(UPath("s.txt"), u"s.txt", TZipCompression::zcStored);
    z.Close();
  }
  std::string bytes = ReadAll(rtl::ToUtf8(plain));
  // 30 header bytes and the 5 of "s.txt" lead to the data, so this changes the content at index
  // 100.
  bytes[30 + 5 + 100] = 'y';
  Write("p.zip", bytes);
  TZipFile z;
  z.Open(plain, TZipMode::zmRead);
  EXPECT_THROW((void)z.Read(0), zip::EZipException);
  EXPECT_THROW(z.Extract(0, UPath("x")), zip::EZipException);
  EXPECT_FALSE(Exists(Path("x/s.txt"))) << "a failed entry leaves no file";
}

TEST_F(ZipArchive, UnsafeEntryNamesAreRefusedBeforeAnythingIsWritten) {
  // Covers parent steps, absolute paths, a drive letter and both kinds of slash, including a name
  // that leaves the target only after entering a folder.
  const char16_t* names[] = {u"../evil.txt", u"a/../../evil.txt", u"/tmp/evil.txt", u"\\evil.txt",
                             u"C:\\evil.txt", u"a\\..\\..\\evil.txt", u".."};
  for (const char16_t* bad : names) {
    String zipName = UPath("slip.zip");
    {
      TZipFile z;
      z.Open(zipName, TZipMode::zmWrite);
      zip::TMemoryStream ok, evil;
      ok.Data() = "fine";
      evil.Data() = "evil";
      // The acceptable entry goes in first: if names were checked one by one during extraction,
      // ok.txt would already be on disk when the second is refused.
      z.Add(ok, u"ok.txt");
      z.Add(evil, bad);
      z.Close();
    }
    // Two levels below the scratch folder, so that "../evil.txt" would land in t, where the checks
    // below look for it.
    std::filesystem::create_directories(Path("t/in"));
    // Such names are refused in flat extraction too, although it would not recreate their folders.
    for (bool tree : {true, false})
      EXPECT_THROW(ZYMZip::ExtraireArchive(zipName, UPath("t/in"), u"", tree), zip::EZipException)
          << rtl::ToUtf8(bad);
    EXPECT_FALSE(Exists(Path("t/in/ok.txt"))) << rtl::ToUtf8(bad);
    EXPECT_FALSE(Exists(Path("t/evil.txt")));
    EXPECT_FALSE(Exists(Path("evil.txt")));
  }
}

TEST_F(ZipArchive, SymbolicLinkEntriesAreRefused) {
  if (!Have("python3")) GTEST_SKIP() << "python3 missing";
  // System 3 is Unix, and the upper 16 bits of external_attr hold its file mode: 0o120000 means a
  // symbolic link, 777 its permissions. The content of such an entry is the path the link points
  // to.
  std::string py = "python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1],'w'); "
                   "i=zipfile.ZipInfo('lien'); i.create_system=3; i.external_attr=0o120777<<16; "
                   "z.writestr(i,'/etc/passwd'); z.close()\" '" + Path("l.zip") + "'";
  ASSERT_EQ(Run(py), 0);
  EXPECT_THROW(ZYMZip::ExtraireArchive(UPath("l.zip"), UPath("o"), u"", true), zip::EZipException);
  EXPECT_FALSE(Exists(Path("o/lien")));
}

TEST_F(ZipArchive, FlatExtractionKeepsTheLastOfTwoSameNamedEntries) {
  String zipName = UPath("f.zip");
  {
    TZipFile z;
    z.Open(zipName, TZipMode::zmWrite);
    zip::TMemoryStream a, b;
    a.Data() = "premier";
    b.Data() = "second";
    z.Add(a, u"un/x.txt");
    z.Add(b, u"deux\\x.txt");
    z.Close();
  }
  // Flat extraction keeps the last part of each name, with a backslash counting as a separator
  // too. Both entries therefore become x.txt, and the later one overwrites the earlier.
  ASSERT_TRUE(ZYMZip::ExtraireArchive(zipName, UPath("flat"), u"", false));
  EXPECT_EQ(ReadAll(Path("flat/x.txt")), "second");
  EXPECT_FALSE(Exists(Path("flat/un")));
  ASSERT_TRUE(ZYMZip::ExtraireArchive(zipName, UPath("tree"), u"", true));
  EXPECT_EQ(ReadAll(Path("tree/un/x.txt")), "premier");
  EXPECT_EQ(ReadAll(Path("tree/deux/x.txt")), "second");
}

TEST_F(ZipArchive, ExtractionWarningsAndTheirResults) {
  Write("not.zip", "PK but not an archive at all, not even close");
  EXPECT_FALSE(ZYMZip::ExtraireArchive(UPath("missing.zip"), UPath("o"), u"", true));
  EXPECT_FALSE(ZYMZip::ExtraireArchive(UPath("not.zip"), UPath("o"), u"", true));
  Write("file", "x");
  // "file" is a regular file, so no folder can be made below it. The folder is tried before the
  // archive is examined, which is why this warning is about the folder although not.zip is no
  // archive either.
  EXPECT_FALSE(ZYMZip::ExtraireArchive(UPath("not.zip"), UPath("file/sub"), u"", true));
  // Extraction into memory is not supported and says so through a warning and a false result.
  EXPECT_FALSE(ZYMZip::ExtraireArchiveEnMemoire(UPath("not.zip"), *std::make_unique<zip::TMemoryStream>(), u""));
  std::vector<String> expected = {
      u"Le fichier de compression \"" + UPath("missing.zip") + u"\" n'existe pas !",
      u"Le fichier \"" + UPath("not.zip") + u"\" n'est pas une archive !",
      u"Impossible de créer le répertoire de décompression \"" + UPath("file/sub") + u"\" !",
      u"Code non pris en charge !",
  };
  EXPECT_EQ(Warnings(), expected);
  EXPECT_EQ(ZYMZip::RetournerNomFichierDansZip(UPath("missing.zip")), u"");
  EXPECT_EQ(ZYMZip::RetournerNomFichierDansZip(UPath("not.zip")), u"");
  EXPECT_FALSE(ZYMZip::VerifierPresenceGZ(UPath("not.zip")));
  // The four warnings compared above, plus two from the three calls just made.
  EXPECT_EQ(Warnings().size(), 6u);
}

TEST_F(ZipArchive, FolderNamesFollowTheExclusionListRules) {
  MakeSources();
  // Files of the temporary folder get no folder: point it away from the scratch folder first.
  std::string oldTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
  setenv("TMPDIR", Path("autre").c_str(), 1);
  std::vector<String> exclude = {u"*.tmp"};
  Write("src/skip.tmp", "t");
  String withDirs = UPath("d.zip");
  // Passing an exclusion list does two things: skip.tmp is left out, and names carry their folder.
  // A file /tmp/z/src/b.bin would be stored as tmp/z/src/b.bin.
  ASSERT_TRUE(ZYMZip::ArchiverFichiers(withDirs, {UPath("src/*")}, u"", u"", true, &exclude));
  TZipFile z;
  z.Open(withDirs, TZipMode::zmRead);
  std::string folder = Path("src").substr(1) + "/";  // without the leading root
  std::vector<String> names = z.FileNames();
  EXPECT_EQ(names.size(), 2u);
  EXPECT_NE(z.IndexOf(rtl::FromUtf8(folder + "b.bin")), -1);
  // Released here because the same archive is written again further down.
  z.Close();
  String flat = UPath("n.zip");
  ASSERT_TRUE(ZYMZip::ArchiverFichiers(flat, {UPath("src/*.*")}, u"", u"", true));
  z.Open(flat, TZipMode::zmRead);
  // Without the list skip.tmp is archived as well, which makes three.
  EXPECT_EQ(z.FileCount(), 3);
  EXPECT_NE(z.IndexOf(u"b.bin"), -1) << "without an exclusion list names carry no folder";
  // The folder of the target archive is not created on demand; its absence raises.
  EXPECT_THROW(ZYMZip::ArchiverFichiers(UPath("nofolder/x.zip"), {UPath("src/b.bin")}, u"", u"", false),
               rtl::Exception);
  z.Close();
  // Now the sources lie below TMPDIR, which takes the folder out of their names although the list
  // is passed again.
  setenv("TMPDIR", Path("").c_str(), 1);
  ASSERT_TRUE(ZYMZip::ArchiverFichiers(withDirs, {UPath("src/*")}, u"", u"", true, &exclude));
  z.Open(withDirs, TZipMode::zmRead);
  EXPECT_NE(z.IndexOf(u"b.bin"), -1) << "a file of the temporary folder is stored without its folder";
  if (oldTmp.empty()) unsetenv("TMPDIR"); else setenv("TMPDIR", oldTmp.c_str(), 1);
}

TEST_F(ZipArchive, InspectionHelpers) {
  struct Ext { const char16_t* in; const char16_t* out; } exts[] = {
      {u"a", u"a.zip"}, {u"a.zip", u"a.zip.zip"}, {u"", u".zip"}};
  // The extension is added without looking for one that is already there.
  for (auto& e : exts) EXPECT_EQ(ZYMZip::AjouterExtensionZip(e.in), e.out);
  EXPECT_EQ(ZYMZip::GetZipExtension(), u".zip");

  Write("x.qne", "QNE layout");
  // The archive lands beside its source, with the extension appended to the full file name:
  // x.qne.zip.
  ZYMZip::CompresserFichier(UPath("x.qne"), u"", u".zip");
  EXPECT_TRUE(ZYMZip::EstFichierZip(UPath("x.qne.zip")));
  EXPECT_FALSE(ZYMZip::EstFichierZip(UPath("x.qne")));
  EXPECT_FALSE(ZYMZip::EstFichierZip(UPath("none")));
  EXPECT_EQ(ZYMZip::RetournerNomFichierDansZip(UPath("x.qne.zip")), u"x.qne");
  EXPECT_FALSE(ZYMZip::TesterMotDePasseZip(UPath("x.qne.zip"), u""));
  EXPECT_FALSE(ZYMZip::TesterMotDePasseZip(UPath("none.zip"), u""));
  ZYMZip::ArchiverFichier(UPath("c.zip"), UPath("x.qne"), u"pw", u"", u"", false);
  // The archive was made with "pw", yet "anything" also gives true. The result tells that the
  // entry is encrypted, not that the password fits.
  EXPECT_TRUE(ZYMZip::TesterMotDePasseZip(UPath("c.zip"), u"anything"));
  {
    TZipFile empty;
    empty.Open(UPath("e.zip"), TZipMode::zmWrite);
    empty.Close();
  }
  EXPECT_FALSE(ZYMZip::TesterMotDePasseZip(UPath("e.zip"), u"")) << "no entry: false, not a range error";
  EXPECT_FALSE(ZYMZip::VerifierPresenceGZ(UPath("x.qne.zip")));
  Write("d.cds.gz", "g");
  ZYMZip::ArchiverFichier(UPath("g.zip"), UPath("d.cds.gz"), u"", u"", u"", false);
  // The entry's name decides: its one-letter content is not gzip data.
  EXPECT_TRUE(ZYMZip::VerifierPresenceGZ(UPath("g.zip")));
  // These helpers stay silent even for files that do not exist, unlike extraction, which warns.
  EXPECT_TRUE(Warnings().empty());
}

TEST(ZipMasks, MatchLikeTheFileDialogs) {
  // A mask has to cover the whole name, path included, so in the "/d/é.pdf" row the star also
  // takes in "/d/". Case is ignored, even for accented letters. "*.*" accepts a name without a
  // dot, "?" stands for exactly one character, and an empty mask accepts nothing.
  struct Case { const char16_t* name; const char16_t* mask; bool match; } cases[] = {
      {u"a.txt", u"*.txt", true},   {u"A.TXT", u"*.txt", true},      {u"a.txt", u"*.*", true},
      {u"sansPoint", u"*.*", true}, {u"a.txt.bak", u"*.txt", false}, {u"ab.txt", u"?.txt", false},
      {u"a.txt", u"?.txt", true},   {u"/d/é.pdf", u"*É.PDF", true},  {u"x", u"", false},
  };
  for (auto& c : cases) EXPECT_EQ(ZYMZip::VerifierCorrespondanceDansMasques(c.name, {c.mask}), c.match) << rtl::ToUtf8(c.name) << " " << rtl::ToUtf8(c.mask);
  // One matching mask in the list is enough, while an empty list matches nothing.
  EXPECT_TRUE(ZYMZip::VerifierCorrespondanceDansMasques(u"/x/a.pdf", {u"*.doc", u"*.pdf"}));
  EXPECT_FALSE(ZYMZip::VerifierCorrespondanceDansMasques(u"/x/a.pdf", {}));
}

TEST_F(ZipArchive, GzipFilesPassGzipAndInflateBack) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "gz " + std::to_string(i * 7) + "\n";
  Write("big.txt", text);
  Write("out.gz", "old content that must vanish");
  ZYMZip::CompresserFichierGZIP(UPath("big.txt"), UPath("out.gz"));
  std::string gz = ReadAll(Path("out.gz"));
  // The smallest gzip wrapping is a 10-byte header and an 8-byte trailer.
  ASSERT_GE(gz.size(), 18u);
  EXPECT_EQ(static_cast<unsigned char>(gz[0]), 0x1F);
  EXPECT_EQ(static_cast<unsigned char>(gz[1]), 0x8B);
  // The 16 spare bytes leave room for output longer than the source, which would then fail the
  // comparison once the buffer is cut to total_out.
  std::string back(text.size() + 16, '\0');
  z_stream z{};
  // 31 is 15 for the largest window plus 16, which makes zlib expect the gzip wrapper and check
  // its trailer.
  ASSERT_EQ(inflateInit2(&z, 31), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(gz.data());
  z.avail_in = static_cast<uInt>(gz.size());
  z.next_out = reinterpret_cast<Bytef*>(back.data());
  z.avail_out = static_cast<uInt>(back.size());
  // One call is enough because the whole input and sufficient room for the output are at hand; any
  // other outcome than the end of the stream is a failure.
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  back.resize(z.total_out);
  inflateEnd(&z);
  EXPECT_EQ(back, text);
  if (Have("gzip")) {
    EXPECT_EQ(Run("gzip -t '" + Path("out.gz") + "'"), 0);
  }
  Write("empty.txt", "");
  // An empty source must still give a complete gzip file and not an empty one.
  ZYMZip::CompresserFichierGZIP(UPath("empty.txt"), UPath("empty.gz"));
  if (Have("gzip")) {
    EXPECT_EQ(Run("gzip -t '" + Path("empty.gz") + "'"), 0);
  }
}

TEST_F(ZipArchive, CommentDecodesByByteOrderMark) {
  // The UTF-16 rows need explicit lengths because they contain NUL bytes. Without a byte order
  // mark the bytes are read as Windows-1252, where 80 is the euro sign.
  struct Case { std::string raw; String text; } cases[] = {
      {"\xEF\xBB\xBF\xC3\xA9t\xC3\xA9", u"été"},
      {std::string("\xFF\xFE\xE9\x00t\x00", 6), u"ét"},
      {std::string("\xFE\xFF\x00\xE9\x00t", 6), u"ét"},
      {"\xE9t\xE9 \x80", u"été €"},
  };
  for (auto& c : cases) {
    TEncryptedZipFile z(u"");
    // The raw bytes are set directly, so the decoding is tested without an archive on disk.
    z.Comment = c.raw;
    EXPECT_EQ(z.ObtenirCommentaire(), c.text);
  }
}

TEST_F(ZipArchive, DecryptStreamSeeksForwardAndRestartsBackward) {
  std::string data;
  // 31 is odd, so 256 neighbouring bytes all differ and a position that is off by less than 256
  // gives a wrong value. Index 150000 holds 16, index 10 holds 54.
  for (int i = 0; i < 200000; ++i) data.push_back(static_cast<char>((i * 31) & 0xFF));
  String zipName = UPath("s.zip");
  {
    TEncryptedZipFile z(u"k");
    z.Open(zipName, TZipMode::zmWrite);
    zip::TMemoryStream m;
    m.Data() = data;
    // Stored without compression, so that the decrypted bytes are the data themselves and
    // positions in the stream match indexes in data.
    z.Add(m, u"d", TZipCompression::zcStored);
    z.Close();
  }
  TEncryptedZipFile z(u"k");
  z.Open(zipName, TZipMode::zmRead);
  std::unique_ptr<zip::TStream> s = z.ReadStream(0);
  // d only borrows the stream; s keeps the ownership and has to outlive it.
  auto* d = dynamic_cast<TDecryptStream*>(s.get());
  ASSERT_NE(d, nullptr);
  // The cipher state depends on the bytes that came before, so going forward means decrypting up
  // to the target, and going back means starting again from the first byte.
  EXPECT_EQ(d->Seek(150000, zip::TSeekOrigin::soBeginning), 150000);
  char c;
  ASSERT_EQ(d->Read(&c, 1), 1);
  EXPECT_EQ(c, data[150000]);
  EXPECT_EQ(d->Seek(10, zip::TSeekOrigin::soBeginning), 10);
  ASSERT_EQ(d->Read(&c, 1), 1);
  EXPECT_EQ(c, data[10]);
  // The decrypting stream is for reading only, and a write raises instead of being ignored.
  EXPECT_THROW(d->Write(&c, 1), EZipInvalidOperation);
}

TEST_F(ZipArchive, FailedArchiveKeepsThePreviousOneAndNeverHoldsItself) {
  MakeSources();
  String zipName = UPath("src/a.zip");
  ASSERT_TRUE(ZYMZip::ArchiverFichiers(zipName, {UPath("src/*.*")}, u"", u"", false));
  // On this second run the pattern also matches the a.zip left by the first one.
  ASSERT_TRUE(ZYMZip::ArchiverFichiers(zipName, {UPath("src/*.*")}, u"", u"", false));
  TZipFile z;
  z.Open(zipName, TZipMode::zmRead);
  EXPECT_EQ(z.FileCount(), 2) << "the archive being written is not one of its files";
  EXPECT_EQ(z.IndexOf(u"a.zip"), -1);
  z.Close();
  std::string before = ReadAll(rtl::ToUtf8(zipName));
  int calls = 0;
  auto failing = [&](TZipFile&, const String&, const zip::TZipHeader&, int64_t) {
    // The first call passes, so the failure comes when work on the new archive is already under
    // way.
    if (++calls > 1) throw rtl::Exception(u"disque plein");
  };
  try {
    ZYMZip::ArchiverFichiers(zipName, {UPath("src/*.*")}, u"", u"", false, nullptr, failing);
    ADD_FAILURE() << "failure not reported";
  } catch (const rtl::Exception& e) {
    // The caller gets this general message in place of the "disque plein" thrown by the callback.
    EXPECT_EQ(e.Message(), u"Compression du fichier impossible !");
  }
  EXPECT_EQ(ReadAll(rtl::ToUtf8(zipName)), before);
  size_t entries = 0;
  for (const auto& f : std::filesystem::directory_iterator(Path("src"))) {
    (void)f;
    ++entries;
  }
  // The three are the two source files and a.zip itself.
  EXPECT_EQ(entries, 3u) << "no partial archive left beside it";
}

// A folder of the target that is a link elsewhere is not followed.
TEST_F(ZipArchive, ExtractionDoesNotFollowLinksInTheTarget) {
  std::filesystem::create_directories(Path("dehors"));
  std::filesystem::create_directories(Path("cible"));
  std::filesystem::create_directory_symlink(Path("dehors"), Path("cible/sub"));
  String zipName = UPath("l.zip");
  {
    TZipFile z;
    z.Open(zipName, TZipMode::zmWrite);
    zip::TMemoryStream m;
    m.Data() = "x";
    // The folder part of this name is the link in the target, so following it would write into
    // dehors.
    z.Add(m, u"sub/x.txt");
    z.Close();
  }
  EXPECT_THROW(ZYMZip::ExtraireArchive(zipName, UPath("cible"), u"", true), zip::EZipException);
  EXPECT_FALSE(Exists(Path("dehors/x.txt")));
  // Removes the link and not the folder it points to, which is needed for the second half of the
  // test.
  std::filesystem::remove(Path("cible/sub"));
  Write("dehors/y.txt", "garde");
  std::filesystem::create_symlink(Path("dehors/y.txt"), Path("cible/y.txt"));
  {
    TZipFile z;
    z.Open(zipName, TZipMode::zmWrite);
    zip::TMemoryStream m;
    m.Data() = "nouveau";
    z.Add(m, u"y.txt");
    z.Close();
  }
  // A link in the folder part of the path makes extraction raise, but a link standing where the
  // file itself goes is replaced by a real file.
  ASSERT_TRUE(ZYMZip::ExtraireArchive(zipName, UPath("cible"), u"", true));
  EXPECT_EQ(ReadAll(Path("dehors/y.txt")), "garde") << "a link in the way is replaced, its target untouched";
  EXPECT_EQ(ReadAll(Path("cible/y.txt")), "nouveau");
  EXPECT_FALSE(std::filesystem::is_symlink(Path("cible/y.txt")));
}

TEST_F(ZipArchive, GlobalDecompressionHookFeedsTheInflater) {
  MakeSources();
  String zipName = Archive(u"");
  int appels = 0;
  // The hook gets the entry's raw data and returns the stream that the inflater will read. The
  // window starts at the current position and ends after CompressedSize bytes, so the inflater
  // cannot run on into whatever follows the entry.
  TZipFile::OnCreateDecompressStream = [&](zip::TStream& source, TZipFile&, const zip::TZipHeader& h, bool crypte) {
    ++appels;
    EXPECT_FALSE(crypte);
    return std::unique_ptr<zip::TStream>(
        std::make_unique<zip::TStreamWindow>(source, source.Position(), h.CompressedSize));
  };
  TEncryptedZipFile z(u"");
  z.Open(zipName, TZipMode::zmRead);
  std::string lu = z.Read(z.IndexOf(rtl::FromUtf8(kAccented)));
  // The hook is static and captures appels by reference, so it must be removed before this test
  // ends.
  TZipFile::OnCreateDecompressStream = nullptr;
  EXPECT_EQ(lu, ReadAll(Path("src/" + kAccented)));
  EXPECT_EQ(appels, 1);
}
