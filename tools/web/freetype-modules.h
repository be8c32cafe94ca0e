/* The FreeType modules of Marble Sort's page (tools/web/build-deps.sh puts this file in place of FreeType's
   include/freetype/config/ftmodule.h): TrueType fonts, their sfnt tables, anti-aliased glyphs. */
FT_USE_MODULE(FT_Driver_ClassRec, tt_driver_class)
FT_USE_MODULE(FT_Module_Class, sfnt_module_class)
FT_USE_MODULE(FT_Renderer_Class, ft_smooth_renderer_class)
