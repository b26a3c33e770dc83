// The platform streams, their error texts, and the file-system queries.

#include "ChildProcess.h"
#include "Exceptions.h"
#include "FileStream.h"
#include "FileSystem.h"
#include "MemoryStream.h"
#include "NonRegularFiles.h"
#include "ReplacingFileStream.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace stream_test {

// Checks the memory stream, the buffered file stream, the stream that replaces a file on Commit,
// and the queries on paths and error codes. The file tests work in a fresh TempDir and compare
// whole contents, so lost, doubled or misplaced bytes show. Many failures come from tables whose
// rows hold the action and the error it must raise. Running out of room is forced by a file-size
// limit, set in a child process so that neither the limit nor the ignored signal stays with the
// tests that follow; the child's status tells what happened.
Bytes contents(const TMemoryStream& s) {
    return Bytes(s.Memory(), s.Memory() + s.Size());
}

TEST(MemoryStream, WritingPastTheEndFillsTheGapWithZeros) {
    TMemoryStream s;
    s.WriteBuffer("ab", 2);
    // Position 5 is three past the two bytes written, so the next write must make bytes 2 to 4
    // zero and bring the size to 6.
    s.SetPosition(5);
    s.WriteBuffer("c", 1);
    EXPECT_EQ(contents(s), (Bytes{'a', 'b', 0, 0, 0, 'c'}));
    EXPECT_EQ(s.Position(), 6u);
    s.SetPosition(1);
    s.WriteBuffer("XY", 2); // overwrite in the middle keeps the size
    EXPECT_EQ(contents(s), (Bytes{'a', 'X', 'Y', 0, 0, 'c'}));
}

TEST(MemoryStream, ReadsStopAtTheEnd) {
    TMemoryStream s;
    s.WriteBuffer("abc", 3);
    s.SetPosition(1);
    char buffer[8] = {};
    EXPECT_EQ(s.Read(buffer, sizeof buffer), 2u);
    EXPECT_EQ(s.Read(buffer, sizeof buffer), 0u);
    // A position past the end is allowed, and Read gives 0 bytes there. ReadBuffer wants its whole
    // count and throws instead: below, 4 bytes are asked of 3.
    s.SetPosition(10);
    EXPECT_EQ(s.Read(buffer, 1), 0u);
    s.SetPosition(0);
    EXPECT_THROW(s.ReadBuffer(buffer, 4), EReadError);
}

TEST(MemoryStream, ReleaseHandsOverTheBytesAndLeavesTheStreamEmpty) {
    TMemoryStream s;
    s.Reserve(4096); // more room than bytes: the memory handed over is trimmed
    s.WriteBuffer("abcde", 5);
    s.SetPosition(2);
    // The buffer comes without its length, and Size() is 0 from here on, so a caller that needs
    // the length must ask for it before Release.
    MallocBuffer memory = s.Release();
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(Bytes(memory.get(), memory.get() + 5), (Bytes{'a', 'b', 'c', 'd', 'e'}));
    EXPECT_EQ(s.Size(), 0u);
    EXPECT_EQ(s.Position(), 0u);
    EXPECT_EQ(s.Memory(), nullptr);
    s.WriteBuffer("x", 1); // and the stream goes on working
    EXPECT_EQ(contents(s), Bytes{'x'});
    // A stream that never held a byte hands over a null pointer, which callers must expect.
    EXPECT_EQ(TMemoryStream().Release(), nullptr);
}

TEST(MemoryStream, ReserveAndSetSize) {
    TMemoryStream s;
    s.Reserve(1000);
    EXPECT_EQ(s.Size(), 0u);
    s.WriteBuffer("ab", 2);
    // Growing by SetSize adds zeros and leaves the position at 2, whereas Reserve above made room
    // without changing the size.
    s.SetSize(4);
    EXPECT_EQ(contents(s), (Bytes{'a', 'b', 0, 0}));
    EXPECT_EQ(s.Position(), 2u);
}

TEST(MemoryStream, RunningOutOfMemoryIsAnErrorWithAMessage) {
    TMemoryStream s;
    try {
        // 2^62 bytes is more than an allocation can give. The size must still be 0 after the
        // failure, not the size asked for.
        s.SetSize(std::uint64_t(1) << 62);
        ADD_FAILURE() << "no error raised";
    } catch (const EOutOfMemory& e) {
        EXPECT_NE(e.Message().find("Out of memory"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(s.Size(), 0u);
}

TEST(MemoryStream, FailedCopyLeavesTheSizeAsItWas) {
    // A source that ends early, as a file cut off while it is read.
    TMemoryStream source;
    source.WriteBuffer("abc", 3);
    source.SetPosition(0);
    TMemoryStream target;
    target.WriteBuffer("xy", 2);
    // Ten bytes are asked of a source that has three. Those three must not stay in the target
    // either: the copy is whole or leaves just the old "xy".
    EXPECT_THROW(target.CopyFrom(source, 10), EReadError);
    EXPECT_EQ(contents(target), (Bytes{'x', 'y'}));
}

TEST(FileStream, WritesAndReadsBackThroughItsBuffer) {
    TempDir dir;
    std::string name = dir.file("f.bin");
    {
        // The block ends the stream's life, so that whatever it still buffers is in the file
        // before readFile looks at it.
        TFileStream f(name, TFileStream::Mode::Create);
        f.WriteBuffer("hello", 5);
        f.SetPosition(8);
        f.WriteBuffer("!", 1);
        // No Flush comes before this: Size, and the read after going back to 0, must take in bytes
        // that may still be in the buffer. Bytes 5 to 7 were skipped and read back as zeros.
        EXPECT_EQ(f.Size(), 9u);
        f.SetPosition(0);
        char buffer[9];
        f.ReadBuffer(buffer, 9);
        EXPECT_EQ(Bytes(buffer, buffer + 9), (Bytes{'h', 'e', 'l', 'l', 'o', 0, 0, 0, '!'}));
    }
    EXPECT_EQ(readFile(name).size(), 9u);
    TFileStream again(name, TFileStream::Mode::Create); // create empties an existing file
    EXPECT_EQ(again.Size(), 0u);
}

// Pieces of 0 to 6 bytes, more than one call of the system takes, and the
// bytes they hold one after the other.
struct Pieces {
    std::vector<Bytes> storage;
    // Points into the buffers of storage. Moving a Pieces keeps these pointers good, but a copy's
    // list would still point into the original.
    std::vector<iovec> list;
    Bytes joined;
};

Pieces makePieces(std::size_t count) {
    Pieces p;
    p.storage.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The length i % 7 makes every seventh piece empty, starting with the first. The fill byte
        // is i × 31 cut to 8 bits, so piece 9 is two bytes of 279 - 256 = 23, and neighbours that
        // change places show in the result.
        p.storage.emplace_back(i % 7, static_cast<std::uint8_t>(i * 31));
        p.joined.insert(p.joined.end(), p.storage.back().begin(), p.storage.back().end());
        p.list.push_back({p.storage.back().data(), p.storage.back().size()});
    }
    return p;
}

TEST(FileStream, WriteGatherPutsThePiecesBetweenBufferedWritesInOrder) {
    TempDir dir;
    std::string name = dir.file("f.bin");
    // Not a multiple of IOV_MAX, so splitting the list into full calls leaves a rest of 5 pieces
    // that must not be forgotten.
    Pieces pieces = makePieces(2 * IOV_MAX + 5);
    Bytes expected{'a', 'b'};
    expected.insert(expected.end(), pieces.joined.begin(), pieces.joined.end());
    expected.push_back('z');
    {
        TFileStream f(name, TFileStream::Mode::Create);
        // These two bytes may still be in the buffer when WriteGather starts. They have to reach
        // the file before the pieces, and the position must count both.
        f.WriteBuffer("ab", 2);
        f.WriteGather(pieces.list.data(), static_cast<int>(pieces.list.size()));
        EXPECT_EQ(f.Position(), 2 + pieces.joined.size());
        f.WriteBuffer("z", 1);
    }
    EXPECT_EQ(readFile(name), expected);
}

// Every way a stream operation can fail, with the text the user is shown.
// ---- what a failing read says ----

// A folder opened as a file: reading it fails with EISDIR, as a disk that
// fails fails with EIO.
class FolderOpenedAsAFile : public TFileStream {
public:
    // Hands over a descriptor that is already open, because opening a folder by its name is
    // refused and would never get as far as a read.
    explicit FolderOpenedAsAFile(const std::string& folder)
        : TFileStream(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), folder) {}
};

struct ReadCase {
    const char* name;
    // Opens the stream only when the test runs, since its folder does not exist before. A null
    // result means that this system cannot produce the failure, and the test is skipped.
    std::function<std::unique_ptr<TFileStream>(const TempDir&)> open;
    int error; // the errno the reads must carry; 0: the file ends after 2 bytes
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

const ReadCase readCases[] = {
    {"folder", [](auto& d) { return std::make_unique<FolderOpenedAsAFile>(d.mkdir("dir.bpx")); },
     EISDIR},
    {"input output error",
     [](auto&) -> std::unique_ptr<TFileStream> {
         const std::string file = fileThatFailsToRead();
         if (file.empty())
             return nullptr;
         return std::make_unique<TFileStream>(file, TFileStream::Mode::OpenRead);
     },
     EIO},
    {"end of file",
     [](auto& d) {
         return std::make_unique<TFileStream>(d.write("short.bin", {1, 2}),
                                              TFileStream::Mode::OpenRead);
     },
     0},
};

class FileStreamReads : public ::testing::TestWithParam<ReadCase> {};

// A failing read is an error with the system's reason, never the end of the
// file; the end of the file is a short read, and ReadBuffer's error without
// a reason.
TEST_P(FileStreamReads, TellAFailureFromTheEnd) {
    // Declared before the stream, so the file is closed before the folder object is destroyed.
    TempDir dir;
    std::unique_ptr<TFileStream> file = GetParam().open(dir);
    if (!file)
        GTEST_SKIP() << "no file on this system fails to read";
    const int error = GetParam().error;
    char buffer[64];
    // Read throws only for a real failure and reports the end as a short count, 2 of the 64 bytes
    // asked for. ReadBuffer throws in both cases with the same text, so ErrorCode alone tells them
    // apart: the errno, or 0 at the end.
    if (error) {
        try {
            file->Read(buffer, sizeof buffer);
            ADD_FAILURE() << "no error raised";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.ErrorCode, error) << std::strerror(e.ErrorCode);
        }
    } else {
        EXPECT_EQ(file->Read(buffer, sizeof buffer), 2u);
    }
    // Back to the start, so that ReadBuffer also meets the end after two bytes rather than at
    // once.
    file->SetPosition(0);
    try {
        file->ReadBuffer(buffer, sizeof buffer);
        ADD_FAILURE() << "no error raised";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.ErrorCode, error) << std::strerror(e.ErrorCode);
        EXPECT_EQ(e.Message(), "Stream read error");
    }
}

INSTANTIATE_TEST_SUITE_P(All, FileStreamReads, ::testing::ValuesIn(readCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // GoogleTest takes only letters, digits and underscores in a test
                             // name.
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

struct ErrorCase {
    const char* name;
    std::function<void(const TempDir&)> action;
    // Builds the text from the same folder as the action, because the path is known only while the
    // test runs.
    std::function<std::string(const TempDir&)> message;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

// The stream is closed again at once; what counts is whether the constructor throws.
void openForReading(const std::string& name) {
    TFileStream f(name, TFileStream::Mode::OpenRead);
}

// Whatever is not a regular file is refused with the same text as a missing one. For the named
// pipe, coming back at all is part of the check: a plain blocking open for reading waits until
// somebody opens the pipe for writing.
const ErrorCase errorCases[] = {
    {"missing", [](auto& d) { openForReading(d.file("none.bpx")); },
     [](auto& d) { return "Cannot open file " + d.file("none.bpx"); }},
    {"folder", [](auto& d) { openForReading(d.mkdir("dir.bpx")); },
     [](auto& d) { return "Cannot open file " + d.file("dir.bpx"); }},
    {"empty name", [](auto&) { openForReading(""); }, [](auto&) { return "Cannot open file "; }},
    {"named pipe does not hang", [](auto& d) { openForReading(makeFifo(d, "x.bpx")); },
     [](auto& d) { return "Cannot open file " + d.file("x.bpx"); }},
    {"socket", [](auto& d) { openForReading(makeSocket(d, "s.bpx")); },
     [](auto& d) { return "Cannot open file " + d.file("s.bpx"); }},
    {"device", [](auto&) { openForReading("/dev/zero"); },
     [](auto&) { return "Cannot open file /dev/zero"; }},
    {"create in a missing folder",
     [](auto& d) { TFileStream f(d.file("no/such.bmp"), TFileStream::Mode::Create); },
     [](auto& d) { return "Cannot create file " + d.file("no/such.bmp"); }},
    {"read past the end",
     [](auto& d) {
         TFileStream f(d.write("short.bin", {1, 2}), TFileStream::Mode::OpenRead);
         char b[3];
         f.ReadBuffer(b, 3);
     },
     [](auto&) { return "Stream read error"; }},
    {"write to a full device",
     [](auto&) {
         TFileStream f("/dev/full", TFileStream::Mode::Create);
         f.WriteBuffer("x", 1);
         // /dev/full can be opened, but writes to it fail with ENOSPC. WriteBuffer may do no more
         // than fill the buffer, so Flush makes the failure happen here and not when the stream is
         // destroyed.
         f.Flush();
     },
     [](auto&) { return "Stream write error"; }},
    {"replaced target is a folder", [](auto& d) { TReplacingFileStream f(d.mkdir("out.bmp")); },
     [](auto& d) { return "Cannot create file " + d.file("out.bmp"); }},
    {"replaced target in a missing folder",
     [](auto& d) { TReplacingFileStream f(d.file("no/out.bmp")); },
     [](auto& d) { return "Cannot create file " + d.file("no/out.bmp"); }},
};

class StreamErrors : public ::testing::TestWithParam<ErrorCase> {};

// Only EStreamError and types derived from it are caught, so an action that throws something else
// fails the test whatever its text says.
TEST_P(StreamErrors, CarryTheirMessage) {
    TempDir dir;
    try {
        GetParam().action(dir);
        ADD_FAILURE() << "no error raised";
    } catch (const EStreamError& e) {
        EXPECT_EQ(e.Message(), GetParam().message(dir));
    }
}

INSTANTIATE_TEST_SUITE_P(All, StreamErrors, ::testing::ValuesIn(errorCases), [](const auto& info) {
    std::string name = info.param.name;
    // The cast matters because std::isalnum is undefined for negative values, which a plain char
    // can have.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
});

TEST(ReplacingFileStream, CommitPutsTheWholeFileInPlaceKeepingTheOldRights) {
    TempDir dir;
    std::string target = dir.write("out.bmp", {'o', 'l', 'd'});
    ::chmod(target.c_str(), 0640);
    {
        TReplacingFileStream f(target);
        f.WriteBuffer("new!", 4);
        EXPECT_EQ(readFile(target), (Bytes{'o', 'l', 'd'})) << "visible before the commit";
        f.Commit(false);
    }
    EXPECT_EQ(readFile(target), (Bytes{'n', 'e', 'w', '!'}));
    struct stat st {};
    ::stat(target.c_str(), &st);
    // The mask leaves the permission bits. 0640 was set with chmod, which the umask does not
    // touch, so the new file must have taken its rights from the old one.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"out.bmp"}));
}

TEST(ReplacingFileStream, AbandonedWriteLeavesTheOldFileAndNoTemporaryFile) {
    TempDir dir;
    std::string target = dir.write("out.bmp", {'o', 'l', 'd'});
    {
        // Destroyed without a Commit, which must count as giving the write up.
        TReplacingFileStream f(target);
        f.WriteBuffer("partial", 7);
    }
    EXPECT_EQ(readFile(target), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"out.bmp"}));
}

TEST(ReplacingFileStream, DiskFullKeepsTheOldFileAndLeavesNoTemporaryFile) {
    TempDir dir;
    Bytes old(3000, 'o');
    std::string target = dir.write("out.bmp", old);
    int status = runInChild([&] {
        // A write past the limit raises SIGXFSZ, which would end the child. With the signal
        // ignored, the write fails with EFBIG and the stream can report it.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit stops new writes only, so the target may already be longer, with its 3000
        // bytes.
        rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Bytes big(5000, 'n');
        // Either WriteBuffer or Commit may throw, depending on when the buffer is written out; the
        // test accepts both.
        try {
            TReplacingFileStream f(target);
            f.WriteBuffer(big.data(), big.size());
            f.Commit();
        } catch (const EWriteError& e) {
            return e.Message() == "Stream write error" ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(status, 0) << "1: no error raised, 2: wrong message";
    EXPECT_EQ(readFile(target), old);
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"out.bmp"}));
}

// Written in place (a second hard link keeps it from being renamed over): a
// write that fails while the new content goes to the temporary file leaves
// the target as it was, and the reason travels with the error.
TEST(ReplacingFileStream, InPlaceAFailedWriteKeepsTheOldFileAndItsLinks) {
    TempDir dir;
    Bytes old(3000, 'o');
    std::string target = dir.write("out.bmp", old);
    ASSERT_EQ(::link(target.c_str(), dir.file("second.bmp").c_str()), 0);
    int status = runInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        // Room for the 3000 old bytes but not for the 5000 new ones.
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Bytes big(5000, 'n');
        try {
            TReplacingFileStream f(target);
            // Without this check the test would also pass if the stream chose to rename, and would
            // prove nothing about writing in place.
            if (!f.ReplacesInPlace())
                return 3;
            f.WriteBuffer(big.data(), big.size());
            f.Commit();
        } catch (const EWriteError& e) {
            return e.ErrorCode == EFBIG ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(status, 0) << "1: no error raised, 2: not EFBIG, 3: not in place";
    EXPECT_EQ(readFile(target), old);
    EXPECT_EQ(readFile(dir.file("second.bmp")), old);
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"out.bmp", "second.bmp"}));
}

TEST(FileSystemQueries, FileExistsOnlyForRegularFiles) {
    TempDir dir;
    std::string file = dir.write("a.pal", {1});
    std::string folder = dir.mkdir("b.pal");
    std::string link = dir.file("c.pal");
    // The link is followed, so it counts as the regular file it leads to.
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    std::string fifo = makeFifo(dir, "d.pal");
    struct {
        std::string path;
        bool exists;
    } cases[] = {{file, true},  {link, true}, {folder, false},
                 {fifo, false}, {"", false},  {dir.file("none.pal"), false}};
    for (const auto& c : cases)
        EXPECT_EQ(FileExists(c.path), c.exists) << c.path;
}

// EIO stands for the codes without a text of their own: the message falls back to the number,
// which is 5 on Linux.
TEST(FileSystemQueries, InOutErrorTexts) {
    struct {
        int code;
        const char* text;
    } cases[] = {{ENOENT, "File not found"},      {ENOTDIR, "Invalid filename"},
                 {EMFILE, "Too many open files"}, {ENFILE, "Too many open files"},
                 {EACCES, "File access denied"},  {EPERM, "File access denied"},
                 {ENOSPC, "Disk full"},           {EIO, "I/O error 5"}};
    for (const auto& c : cases)
        EXPECT_EQ(InOutErrorText(c.code), c.text) << c.code;
}

// Gathered writes reach the target both ways it is replaced; a file-size
// limit reached part-way through them (a full disk) keeps the old file and
// its links, and leaves no temporary file.
struct GatherCase {
    const char* name;
    bool inPlace; // a second hard link keeps the target from being renamed over
    // RLIM_INFINITY marks a row whose write must succeed. Any other value must be smaller than the
    // bytes written, or the expected error never comes.
    rlim_t fileSizeLimit;
};

void PrintTo(const GatherCase& c, std::ostream* os) {
    *os << c.name;
}

class ReplacingGather : public ::testing::TestWithParam<GatherCase> {};

TEST_P(ReplacingGather, WholeOrNotAtAll) {
    const GatherCase& c = GetParam();
    TempDir dir;
    Bytes old(3000, 'o');
    std::string target = dir.write("out.bmp", old);
    std::vector<std::string> files{"out.bmp"};
    if (c.inPlace) {
        ASSERT_EQ(::link(target.c_str(), dir.file("second.bmp").c_str()), 0);
        files.push_back("second.bmp");
    }
    // With Linux's IOV_MAX of 1024 this is 3072 pieces holding 9213 bytes. After "ab", the first
    // 1024 pieces end at byte 3069 and the next 1024 at 6138, so a limit of 4096 falls inside the
    // second full call, when part of the data is already written.
    Pieces pieces = makePieces(3 * IOV_MAX);
    const bool fits = c.fileSizeLimit == RLIM_INFINITY;
    int status = runInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{c.fileSizeLimit, c.fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            TReplacingFileStream f(target);
            if (f.ReplacesInPlace() != c.inPlace)
                return 3;
            f.WriteBuffer("ab", 2);
            f.WriteGather(pieces.list.data(), static_cast<int>(pieces.list.size()));
            f.Commit(false);
        } catch (const EWriteError& e) {
            // Where everything should fit, any write error is a failure. Under a limit only EFBIG
            // is right, as another code would mean that the real reason was lost on the way.
            return fits ? 4 : e.ErrorCode == EFBIG ? 0 : 2;
        }
        return fits ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "1: no error raised, 2: not EFBIG, 3: wrong way, 4: failed";
    // Only two results are allowed, the complete old content or the complete new one.
    Bytes expected = old;
    if (fits) {
        expected = {'a', 'b'};
        expected.insert(expected.end(), pieces.joined.begin(), pieces.joined.end());
    }
    EXPECT_EQ(readFile(target), expected);
    if (c.inPlace) {
        // Both names lead to the same file, so new content shows here only if the target was
        // really written in place; a rename would leave this name with the old bytes.
        EXPECT_EQ(readFile(dir.file("second.bmp")), expected);
    }
    // Also shows that no temporary file remains, whether the write went through or failed.
    EXPECT_EQ(listFolder(dir.path()), files);
}

// Both ways of replacing, each once with room for everything and once cut off at 4096 bytes.
const GatherCase gatherCases[] = {
    {"renamed", false, RLIM_INFINITY},
    {"in_place", true, RLIM_INFINITY},
    {"renamed_disk_full", false, 4096},
    {"in_place_disk_full", true, 4096},
};

INSTANTIATE_TEST_SUITE_P(Ways, ReplacingGather, ::testing::ValuesIn(gatherCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace stream_test
