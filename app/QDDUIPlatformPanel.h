// QDApp - window side
// QDDUIPlatformPanel: the save, open and choose-folder panels asked for by worker threads.
#pragma once

#import <AppKit/AppKit.h>

@class QDDUIModalModel;

// QDDUIPlatformPanel: a worker thread asks for a panel and waits in the panel's modal model; the
// main thread, reached by a call that does not wait, runs the panel application-modal
// (runModalForDirectory:file:(types:), since GNUstep's panel sheets block) and ends the wait with
// its answer. The directory (a folder, or a file whose folder, name and extension preset the panel;
// one that does not exist presets nothing) and the types (file name extensions; nil or empty for
// any) may be nil; the caption is accepted and not used. The returned path belongs to the panel and
// stays valid until its next request; nil when the user cancelled. A panel that is showing answers
// a second request at once with the path it holds. Each dialog window controller owns one.
@interface QDDUIPlatformPanel : NSObject
{
    QDDUIModalModel* m_objDUIModalModel;
    // The path chosen in the last panel (owned); nil when none.
    NSString* m_objSelectedPath;
}

// No path; nil when the modal model cannot be made.
- (id)init;
// Worker threads. The save panel requires the first type (or the preset file's extension).
- (NSString*)ShowSavePanelForDirectory:(NSString*)directory
                               caption:(NSString*)caption
                                 types:(NSArray*)types
                      windowController:(NSWindowController*)windowController;
// Chooses one file, never a folder.
- (NSString*)ShowOpenPanelForDirectory:(NSString*)directory
                               caption:(NSString*)caption
                                 types:(NSArray*)types
                      windowController:(NSWindowController*)windowController;
// Chooses one folder, never a file.
- (NSString*)ShowChooseFolderPanelForDirectory:(NSString*)directory windowController:(NSWindowController*)windowController;

@end

// The main-thread halves, each given the request dictionary (DUIWindowController, DUIDirectoryPath
// and DUIFileTypeList, each only when given), and the ends of the panels, each passing the return
// code (1 for OK) to the modal model after keeping the chosen path.
@interface QDDUIPlatformPanel (QDDUIPlatformPanelPrivate)
- (void)ShowSavePanelWithInfo:(NSDictionary*)info;
- (void)ShowOpenPanelWithInfo:(NSDictionary*)info;
- (void)ShowChooseFolderPanelWithInfo:(NSDictionary*)info;
- (void)SavePanelSheetDidEnd:(NSSavePanel*)panel returnCode:(NSInteger)returnCode contextInfo:(void*)contextInfo;
- (void)OpenPanelSheetDidEnd:(NSOpenPanel*)panel returnCode:(NSInteger)returnCode contextInfo:(void*)contextInfo;
@end
