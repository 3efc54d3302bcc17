#include "TestFiles.h"
#include "TestImages.h"
#include "TestZipWriter.h"
#include "framework/controls/CDuiPicture.h"
#include "framework/runtime/DuiSystem.h"
#include "platform/CDialogTemplate.h"
#include <gtest/gtest.h>
#include <gdiplus.h>
#include <memory>
#include <string>

namespace {

const char kIndex[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<root>\n"
    "  <res type=\"img\" name=\"IDB_RED\" file=\"imgtest_pkg\\red.png\"/>\n"
    "  <res type=\"img\" name=\"IDB_LARGE\" file=\"imgtest_pkg\\large.png\"/>\n"
    "</root>\n";

enum class PackageKind { Folder, Archive };

// Pictures that name skin images, in a folder package or an archive package.
class SkinImageCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DuiSystem::Release();
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr);
        m_strFolder = TestFiles::MakeScratchFolder(L"imgtest_pkg");
        CDialogTemplate::Register(102, CDialogTemplate());
    }

    void TearDown() override
    {
        DuiSystem::Release();
        Gdiplus::GdiplusShutdown(m_gdiplusToken);
        TestFiles::RemoveTree(m_strFolder.substr(0, m_strFolder.size() - 1));
    }

    std::string Png(int nWidth, int nHeight, Gdiplus::ARGB argb, const std::wstring& strName)
    {
        const std::wstring strPath = m_strFolder + strName;
        EXPECT_TRUE(TestImages::WriteSolidPng(strPath, nWidth, nHeight, argb));
        return TestFiles::ReadFile(strPath);
    }

    DuiSystem* Start(PackageKind kind)
    {
        const std::string strRed = Png(40, 20, 0xFFFF0000, L"red.png");
        const std::string strLarge = Png(1100, 1000, 0xFF0000FF, L"large.png");
        if (kind == PackageKind::Folder) {
            TestFiles::WriteFile(m_strFolder + L"xml\\resource.xml", std::string(kIndex));
            return new DuiSystem(nullptr, nullptr, 1028, L"imgtest_pkg\\xml\\resource.xml", 1116, 102, CString());
        }
        // In the archive only: the files on disk would be found first.
        ::DeleteFileW((m_strFolder + L"red.png").c_str());
        ::DeleteFileW((m_strFolder + L"large.png").c_str());
        TestZipWriter writer;
        writer.Add("xml/resource.xml", kIndex);
        writer.Add("skins/imgtest_pkg/red.png", strRed, false);
        writer.Add("imgtest_pkg/large.png", strLarge, false);
        TestFiles::WriteFile(m_strFolder + L"skin.ui", writer.Build());
        return new DuiSystem(nullptr, nullptr, 1028, L"imgtest_pkg\\skin.ui", 1116, 102, CString());
    }

    static std::unique_ptr<CDuiPicture> Picture(const wchar_t* pszImage, const wchar_t* pszEcm = L"0")
    {
        std::unique_ptr<CDuiPicture> pPicture(new CDuiPicture(nullptr, nullptr));
        pPicture->SetAttribute(L"img-ecm", pszEcm, TRUE);
        EXPECT_TRUE(SUCCEEDED(pPicture->SetAttribute(L"image", pszImage, TRUE))) << "no image for " << pszImage;
        return pPicture;
    }

    // The colour the image draws at its centre.
    static Gdiplus::ARGB CentreColour(Gdiplus::Image* pImage)
    {
        if (!pImage)
            return 0;
        Gdiplus::Bitmap canvas(pImage->GetWidth(), pImage->GetHeight(), PixelFormat32bppARGB);
        Gdiplus::Graphics(&canvas).DrawImage(pImage, 0, 0, pImage->GetWidth(), pImage->GetHeight());
        Gdiplus::Color colour;
        canvas.GetPixel(pImage->GetWidth() / 2, pImage->GetHeight() / 2, &colour);
        return colour.GetValue();
    }

    std::wstring m_strFolder;
    ULONG_PTR m_gdiplusToken { 0 };
};

} // namespace

TEST_F(SkinImageCacheTest, PicturesNamingOneImageShareOneDecode)
{
    for (PackageKind kind : { PackageKind::Folder, PackageKind::Archive }) {
        SCOPED_TRACE(kind == PackageKind::Folder ? "folder package" : "archive package");
        {
            CDuiSkinPackage& package = Start(kind)->GetSkinPackage();
            const UINT nStart = package.GetImageDecodeCount();
            const std::unique_ptr<CDuiPicture> pFirst = Picture(L"skin:IDB_RED");
            const std::unique_ptr<CDuiPicture> pSecond = Picture(L"skin:IDB_RED");
            EXPECT_EQ(package.GetImageDecodeCount(), nStart + 1);
            ASSERT_NE(pSecond->GetImage(), nullptr);
            EXPECT_EQ(pFirst->GetImage(), pSecond->GetImage()) << "both draw the one decoded copy";
            EXPECT_EQ(pSecond->GetImageSize(), CSize(40, 20));
            EXPECT_EQ(CentreColour(pSecond->GetImage()), 0xFFFF0000u);

            // The file named in another spelling (either case, either slash) is the kept picture.
            const std::unique_ptr<CDuiPicture> pRespelled = Picture(L"IMGTEST_PKG/Red.PNG");
            EXPECT_EQ(pRespelled->GetImage(), pFirst->GetImage());
            EXPECT_EQ(package.GetImageDecodeCount(), nStart + 1);

            // A caller of the loader owns what it gets: a view of the kept picture, no decode;
            // the picture's pixels stay as long as the view, after the package is gone too.
            Gdiplus::Image* pOwned = nullptr;
            ASSERT_TRUE(DuiSystem::Instance()->LoadImageFile(DuiSystem::Instance()->GetSkin(L"skin:IDB_RED"), FALSE, pOwned));
            EXPECT_NE(pOwned, pFirst->GetImage());
            EXPECT_EQ(CentreColour(pOwned), 0xFFFF0000u);
            delete pOwned;
            EXPECT_EQ(package.GetImageDecodeCount(), nStart + 1);
            EXPECT_EQ(CentreColour(pFirst->GetImage()), 0xFFFF0000u);

            // Colour management changes the decode: it is an image of its own, kept as well.
            const std::unique_ptr<CDuiPicture> pManaged = Picture(L"skin:IDB_RED", L"1");
            const std::unique_ptr<CDuiPicture> pManagedToo = Picture(L"skin:IDB_RED", L"1");
            EXPECT_EQ(package.GetImageDecodeCount(), nStart + 2);

            // A large picture is decoded once too: the package charged it once, and keeps it once.
            const std::unique_ptr<CDuiPicture> pLarge = Picture(L"skin:IDB_LARGE");
            const std::unique_ptr<CDuiPicture> pLargeToo = Picture(L"skin:IDB_LARGE");
            EXPECT_EQ(package.GetImageDecodeCount(), nStart + 3);
            EXPECT_EQ(package.GetKeptImageCount(), 3u);
            EXPECT_EQ(pLargeToo->GetImage(), pLarge->GetImage());
            EXPECT_EQ(CentreColour(pLargeToo->GetImage()), 0xFF0000FFu);
        }
        DuiSystem::Release();
    }
}

TEST_F(SkinImageCacheTest, PictureKeepsItsImageAfterTheOtherPictureAndTheCacheAreGone)
{
    DuiSystem* pSystem = Start(PackageKind::Folder);
    CDuiSkinPackage& package = pSystem->GetSkinPackage();
    std::unique_ptr<CDuiPicture> pFirst = Picture(L"skin:IDB_RED");
    const std::unique_ptr<CDuiPicture> pSecond = Picture(L"skin:IDB_RED");
    pFirst.reset();
    EXPECT_EQ(CentreColour(pSecond->GetImage()), 0xFFFF0000u);

    // Reading the package again empties its tables and the kept pictures with them: a file
    // replaced meanwhile is read anew, while the picture made before keeps its own.
    ASSERT_EQ(package.GetKeptImageCount(), 1u);
    Png(30, 20, 0xFF00FF00, L"red.png");
    pSystem->LoadResource();
    EXPECT_EQ(package.GetKeptImageCount(), 0u);
    EXPECT_EQ(CentreColour(pSecond->GetImage()), 0xFFFF0000u);
    const UINT nBefore = package.GetImageDecodeCount();
    const std::unique_ptr<CDuiPicture> pThird = Picture(L"skin:IDB_RED");
    EXPECT_EQ(package.GetImageDecodeCount(), nBefore + 1);
    EXPECT_EQ(pThird->GetImageSize(), CSize(30, 20));
    EXPECT_EQ(CentreColour(pThird->GetImage()), 0xFF00FF00u);
}
