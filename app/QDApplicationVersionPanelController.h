// QDApp - window side
// QDApplicationVersionPanelController: the version panel, with the buttons of the legal texts.
#pragma once

#import <AppKit/AppKit.h>

// QDSplashImageView: the product image of the version panel; a click on it closes the panel.
@interface QDSplashImageView : NSImageView
@end

// QDApplicationVersionPanelController: the version panel ("ApplicationVersionPanel"): the product
// image, the version and two buttons that open the legal notice and the licence as a sheet on the panel (both
// buttons disabled while the sheet is up). One per process, set up once after the main window is
// shown; shown and closed any number of times. Main thread.
@interface QDApplicationVersionPanelController : NSWindowController
{
    QDSplashImageView* m_ibImageView;
    NSButton* m_ibTrademarkBtn;
    NSButton* m_ibLicenseBtn;
    // The version text under the image.
    NSTextField* m_ibVersionTF;
    NSString* m_objOKName;
    NSString* m_objTrademarkPath;
    NSString* m_objLicensePath;
}

// The shared controller, made with its window on first use; its window is not released when
// closed.
+ (QDApplicationVersionPanelController*)SharedApplicationVersionPanelController;

// The two buttons' titles, the legal-text sheet's OK title, the two texts' paths and the image.
- (void)SetupTrademarkName:(NSString*)trademarkName
               licenseName:(NSString*)licenseName
                    okName:(NSString*)okName
             trademarkPath:(NSString*)trademarkPath
               licensePath:(NSString*)licensePath
                     image:(NSImage*)image;
// The version text under the image.
- (void)SetVersionText:(NSString*)text;
- (void)ShowApplicationVersionPanel;
// Both buttons disabled, then the legal notice or the licence as a sheet on the panel.
- (void)ActTrademarkBtn:(id)sender;
- (void)ActLicenseBtn:(id)sender;
// NSWindowDidEndSheetNotification of the panel: both buttons enabled again.
- (void)WindowDidEndSheet:(NSNotification*)notification;

- (NSButton*)GetTrademarkButton;
- (NSButton*)GetLicenseButton;
- (NSTextField*)GetVersionField;
- (QDSplashImageView*)GetImageView;

@end
